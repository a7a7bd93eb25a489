-- SPDX-License-Identifier: MIT
-- l3build: the regression tests of the package's logic, testfiles/*.lvt
-- with their expected logs (.tlg), on pdfTeX, LuaTeX and XeTeX.
--   l3build check             every test on every engine
--   l3build save NAME         write NAME.tlg from this run (check it first)
-- Each test is named after the code file it exercises.  The build folder
-- is MORVIK_L3BUILD_DIR when set (CTest sets it in its binary folder), so
-- that a check leaves nothing in the source tree.
module = "morvik"
sourcefiles = { "morvik.sty", "morvik-*.code.tex", "morvik.lua" }
installfiles = sourcefiles
unpackfiles = {}
checkengines = { "pdftex", "luatex", "xetex" }
checkruns = 1
stdengine = "pdftex"
local dir = os.getenv("MORVIK_L3BUILD_DIR")
if dir and dir ~= "" then builddir = dir end
