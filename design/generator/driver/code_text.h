// How a design text is written into generated code: one escape for each
// place a text can stand in (a Basic or VBScript string literal, a property
// value of a form description, a Basic comment, HTML, a C string literal, a
// /* */ comment). Every emitter writes design texts through these, so that
// no text can end its literal or comment early, split a line, continue a
// line, or be read by a later run as one of the generator's markers ("(* _Z",
// "_ZDECLARATIONS_FIELDS.._", "<!-- SubBegin", "</OBJECT>"); the texts that
// no escape can keep within a line of generated code are refused by the
// design reader (the faults below).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace generator {

// The longest property value (doubled quotes counted) of a form description,
// the longest comment text and the longest piece of a literal on one line:
// their line holds them with its other words.
inline constexpr std::size_t kLongestLineText = 900;
// The most continued lines a literal of BasicLiteral takes: a statement of
// Visual Basic goes on over at most 24, and it may hold a second text.
inline constexpr std::size_t kMostLiteralLines = 12;

// `text` as a Basic (and VBScript) string expression of the same value:
// double quotes doubled; a line break (CR LF, LF or CR) joined in as
// " & vbCrLf & ", " & vbLf & " or " & vbCr & "; the literal closed and
// opened again (" & ") inside a text that could be read as a marker or a
// tag ("(*", "_..", ".._", "<"); a literal longer than a line can hold
// begins with "" and goes on over continued lines (" & _") of at most
// kLongestLineText characters each. Not for a form description's property
// line, which holds a plain literal only.
std::string BasicLiteral(std::string_view text);

// `text` as the quoted value of a property line of a form description:
// double quotes doubled. Such a line cannot hold a line break; the design
// reader refuses those (CaptionLineBreakFault) and texts longer than
// kLongestLineText.
std::string BasicPropertyValue(std::string_view text);

// `text` inside a Basic comment (after "'"): a line break is written as \r
// or \n, so that the comment stays on its line; a "\" goes between the two
// characters of a text that could be read as a marker or a tag; an "_" that
// ends the text (blanks after it aside) gets a "\" before it, so that the
// comment does not continue onto the next line.
std::string BasicComment(std::string_view text);

// `text` as HTML character data or an attribute value between double quotes:
// "&", "<", ">", """ and "'" as entities, a line break and the characters of a
// text that could be read as a marker as character references.
std::string HtmlText(std::string_view text);

// `text` as a C string literal, quotes included: a double quote and a
// backslash escaped, a control character and the characters of a text that
// could be read as a marker as three-digit octal escapes, so that the
// literal holds the text as it is.
std::string CLiteral(std::string_view text);

// A design text inside a /* */ comment (C, the record descriptions): a line
// break is written as \r or \n, "*/" as "*\/" and "/*" as "/\*", and a "\"
// goes between the two characters of a text that could be read as a marker,
// so the comment stays on its line and is not closed early.
std::string BlockCommentText(std::string_view text);

// Whether the text holds "(*", "_.." or ".._", which a later run could read
// as the begin or end of a marked region or block.
bool ReadsAsMarker(std::string_view text);

// The message for a text that goes into code (`what` names it) whose
// literal would take more than kMostLiteralLines lines; empty when it fits.
std::string CodeTextLengthFault(std::string_view what, std::string_view text);
// The message for a text that goes into a property line or a comment line
// and is longer than kLongestLineText characters (doubled quotes counted);
// empty when it is not.
std::string LineTextLengthFault(std::string_view what, std::string_view text);

}  // namespace generator
