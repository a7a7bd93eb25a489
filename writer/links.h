// SPDX-License-Identifier: MIT
// Marks on process instantiations, for morvik.sty to link them to the
// definitions they call (the option --links).
//
// A name followed on its line, after blanks only, by "[" is a process
// instantiation (or at least may be one: the package links only names it
// has seen defined). Outside comments, and unless it is the name of a
// definition, it is written as
//
//   \morvikcall{SCOPE}{NAME}{TEXT}
//
// TEXT being what the name is written as without the mark, NAME the name
// and SCOPE the path of the process and type definitions around it, joined
// by "/" as in the file of definitions (empty in a specification's own
// behaviour). LOTOS looks for the definition from the inside out: the
// package tries SCOPE/NAME, then the same with each shorter SCOPE, then
// NAME. Names and scopes hold only letters, digits, underscores and "/";
// TEXT is the name's own rendering, so that dropping the marks gives the
// output without --links byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scanner/token_rules.h"
#include "writer/definitions.h"
#include "writer/layout.h"
#include "writer/output.h"

namespace morvik {

/// The name last written while only blanks have followed it on its line:
/// where its rendering begins and ends in the output buffer. Those places
/// hold while OutputState::moves stays as it was.
struct Links {
  char* start = nullptr;  ///< null: no name is waiting for its "["
  char* end = nullptr;
  std::uint64_t moves = 0;
  std::uint8_t name_length = 0;
  std::array<char, kNameCapacity> name{};
};

/// Whether the token could name a process: a word of ASCII letters, digits
/// and underscores that begins with a letter, no longer than the names
/// that the file of definitions keeps.
bool may_name_process(const Token& token);

/// Writes such a name (aligned as any word is) and keeps it waiting, with
/// room in the buffer for its mark.
void write_name(Links& links, LayoutState& layout, Output& out, const Token& token);

/// Before the writer handles any other token: a "[" gives the waiting
/// name its mark, from the scope of the definitions open now, unless the
/// name's line was broken since or its blanks wrote a long row; a blank
/// keeps it waiting; anything else ends the wait.
void see_token(Links& links, const Definitions& definitions, Output& out, const Token& token);

}  // namespace morvik
