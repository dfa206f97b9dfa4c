// Plain value types of the form model: positions, colours, fonts, pictures
// and the constants of the original run time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::forms {

using Twips = double;
using Color = std::uint32_t;  // 0x00BBGGRR

constexpr Color RGB(int r, int g, int b) {
  return static_cast<Color>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
constexpr Color vbBlack = 0x000000, vbWhite = 0xFFFFFF, vbRed = 0x0000FF, vbGreen = 0x00FF00, vbBlue = 0xFF0000,
                vbYellow = 0x00FFFF;
// System colours as the run time encodes them.
constexpr Color vbButtonFace = 0x8000000F, vbWindowBackground = 0x80000005, vbWindowText = 0x80000008,
                vbButtonText = 0x80000012, vbGrayText = 0x80000011;

struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.25;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const Font&) const = default;
};

// A picture is compared by identity (handle), as the run time compares them.
struct PictureData {
  std::string name;
};
using Picture = std::shared_ptr<const PictureData>;
// A new picture object; two loads of one name are two different pictures.
Picture LoadPicture(std::string name);

// Mouse buttons and shift bits.
constexpr int vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4;
constexpr int vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4;

// Key codes.
constexpr int vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17, vbKeyMenu = 18,
              vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35,
              vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40, vbKeyInsert = 45,
              vbKeyDelete = 46, vbKeyF1 = 112, vbKeyF2 = 113, vbKeyF3 = 114, vbKeyF4 = 115, vbKeyF5 = 116,
              vbKeyF10 = 121, vbKeyF12 = 123;
// The key that asks for the context menu of what has the focus. Typed
// characters come as their own codes (punctuation and beyond ASCII), so its
// code lies beyond every character's.
constexpr int vbKeyApps = 0x110000 + 93;

// Mouse pointers.
constexpr int vbDefault = 0, vbArrow = 1, vbHourglass = 11;

// Window states and Show styles.
constexpr int vbNormal = 0, vbMinimized = 1, vbMaximized = 2;
constexpr int vbModeless = 0, vbModal = 1;

// QueryUnload modes.
constexpr int vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3, vbFormMDIForm = 4;

// MDI Arrange.
constexpr int vbCascade = 0, vbTileHorizontal = 1, vbTileVertical = 2, vbArrangeIcons = 3;

// Check box values.
constexpr int vbUnchecked = 0, vbChecked = 1, vbGrayed = 2;

// ZOrder positions.
constexpr int vbBringToFront = 0, vbSendToBack = 1;

// Drag actions and modes.
constexpr int vbCancelDrag = 0, vbBeginDrag = 1, vbEndDrag = 2;
constexpr int vbManual = 0, vbAutomatic = 1;
constexpr int vbEnter = 0, vbLeave = 1, vbOver = 2;

// PopupMenu flags.
constexpr int vbPopupMenuLeftButton = 0, vbPopupMenuRightButton = 2;

}  // namespace platform::forms

namespace platform::forms {
// Text metrics under a fixed font model: every character is 0.6 of the
// point size wide and a line as high as the point size (8.25 points: 99 by
// 165 twips). Multi-line text: the widest line, and one line height per
// line.
Twips FixedTextWidth(const Font& font, std::string_view text);
Twips FixedTextHeight(const Font& font, std::string_view text);

// How a form measures the width of text in its font (Form::TextWidth, and
// so the widths of "A" that windows size their grid columns in): the view
// that draws the windows measures in the font it shows; with no view set
// (an empty function) a form measures with the fixed model above.
using TextMeasure = std::function<Twips(const Font& font, std::string_view text)>;
void SetTextMeasure(TextMeasure measure);
// The width of text in a font as the view measures it (the fixed model
// with no view set).
Twips MeasureText(const Font& font, std::string_view text);
// The height of a line of text in a font as the view draws it (its
// character cell and external leading): what a program that draws its own
// lines steps them by. 0 with no view set (nothing draws them).
using LineMeasure = std::function<Twips(const Font& font)>;
void SetLineMeasure(LineMeasure measure);
Twips MeasureLine(const Font& font);
}  // namespace platform::forms
