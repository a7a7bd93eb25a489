-- SPDX-License-Identifier: MIT
-- morvik.lua -- the Lua of the morvik package, on LuaTeX: the input hooks
-- that give the package the bytes of a line, the shell, and the look at
-- symbolic links.  morvik.sty loads it (dofile) after its options, with
-- the folder TeX writes in (outputdir) set.
--
-- Part of the morvik package; released under the MIT licence: see the file
-- LICENSE that comes with the package.
local morvik = { outputdir = "" }

-- Characters of a listing.  Each letter or other character past ASCII in
-- a line read inside a listing becomes \morvikchar{CODE}; an active one
-- (the soft hyphen) is left to its definition.  A byte that is not part of
-- a UTF-8 character, which LuaTeX would stop at, is shown as morvik shows
-- it.
local highbytes = "[\128-\255][\128-\191]*"
local function shown(b)
  return string.format("$\\langle$%02X$\\rangle$", string.byte(b))
end
local function mark(c)
  if utf8.len(c) == 1 and utf8.codepoint(c) <= 1114111 then
    local code = utf8.codepoint(c)
    local cat = tex.getcatcode(code)
    if cat == 11 or cat == 12 then return "\\morvikchar{" .. code .. "}" end
    return c
  end
  return (string.gsub(c, ".", shown))
end
function morvik.marklines(line)
  line = string.gsub(line, highbytes, mark)
  -- a line given back ends at its first NUL, a character that a listing
  -- ignores anyway
  return (string.gsub(line, "\0", ""))
end

-- A body of lotoscode: each line written as ASCII, every byte that is not
-- printable ASCII, and the circumflex, as ^^ and two hexadecimal digits.
local function hex(c)
  local b = string.byte(c)
  if b < 32 or b > 126 or b == 94 then return string.format("^^%02x", b) end
  return c
end
function morvik.codelines(line) return (string.gsub(line, ".", hex)) end

-- A line that shows \lotosinline, or goes on with a piece, keeps a byte
-- that is part of no UTF-8 character as U+10FF80-U+10FFFF (which the piece
-- takes for that byte), where LuaTeX would stop at it.
function morvik.piecelines(line)
  if morvik.inbody
    or not (morvik.inpiece or string.find(line, "lotosinline", 1, true)) then
    return line
  end
  -- LuaTeX ends a line given back at a NUL, which a piece drops anyway
  line = string.gsub(line, "\0", "")
  if utf8.len(line) then return line end
  local out, i = {}, 1
  while i <= #line do
    local b = string.byte(line, i)
    local n = b < 128 and 1 or b >= 194 and b <= 223 and 2
      or b >= 224 and b <= 239 and 3 or b >= 240 and b <= 244 and 4 or 0
    local c = n > 0 and string.sub(line, i, i + n - 1) or ""
    if n > 0 and #c == n and utf8.len(c) == 1 then
      out[#out + 1] = c i = i + n
    else
      out[#out + 1] = utf8.char(1114112 - 256 + b) i = i + 1
    end
  end
  return table.concat(out)
end

-- The text after \end{lotoscode} on its line, its bytes again, read as
-- the document's text.
function morvik.printrest(s)
  tex.print((string.gsub(s, "%^%^(..)",
    function(x) return string.char(tonumber(x, 16)) end)))
end

-- The shell.  LuaTeX cuts a command of \input|"..." at 512 bytes, so the
-- package runs it here: what it printed, its lines joined by spaces, as a
-- string; the command is logged as TeX logs a pipe it opens.
function morvik.shell(command)
  texio.write_nl("log", '("|' .. command .. '")')
  local pipe = io.popen(command, "r")
  if not pipe then return end
  local out = pipe:read("a") or ""
  pipe:close()
  tex.sprint(-2, (string.gsub(out, "[\r\n]", " ")))
end

-- Whether the folder DIR of copies, or its file NAME, is a link or not a
-- folder, or not a plain file, where TeX reads it: in the output folder,
-- else beside the document.
function morvik.unsafe(dir, name)
  local out = os.getenv("TEXMF_OUTPUT_DIRECTORY")
  if morvik.outputdir ~= "" then out = morvik.outputdir end
  for _, d in ipairs({ out or ".", "." }) do
    local path = d .. "/" .. dir
    local mode = lfs.symlinkattributes(path, "mode")
    if mode and mode ~= "directory" then return true end
    mode = lfs.symlinkattributes(path .. "/" .. name, "mode")
    if mode then return mode ~= "file" end
  end
  return false
end

luatexbase.add_to_callback("process_input_buffer", morvik.piecelines, "morvik.piece")
return morvik
