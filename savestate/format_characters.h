#pragma once

namespace varnok {

// Whether c is one of Unicode's format characters (general category Cf): the
// soft hyphen, the zero-width space and joiners, the direction marks and
// embeddings, the word joiner, the byte order mark and the rest. A text box
// draws them as nothing, or they change how the characters around them are
// drawn, so text holding one does not show what it holds.
bool isFormatCharacter(char16_t c);

// A control character (C0, DEL, C1) or a format character: nothing a box shows
// for it tells the reader which character it is.
bool isInvisibleCharacter(char16_t c);

}  // namespace varnok
