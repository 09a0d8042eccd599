// The style sheet of a rich-text document: numbered text styles (font,
// colours, hyperlink flag), paragraph styles (alignment, indents, background)
// and list styles (bullet or numbered levels). Document text refers to its
// styles by number, so two documents sharing a sheet share their look.
//
// Equality of two styles ("equal in all properties") compares what the text
// looks like and does; the name and the Standard flag only describe a style
// and are left out, so a style derived from a standard one finds the
// non-standard copy that an earlier conversion added.
#pragma once

#include "platform/ui/FontDialog.h"

#include <QString>

#include <vector>

// The cursor over a hyperlink (the pointing hand).
inline constexpr int crJump = 101;

struct TFontInfo {
    QString FontName = QStringLiteral("Arial");
    int Size = 10;  // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;
    TColor BackColor = clNone;
    bool Jump = false;
    int JumpCursor = crJump;
    bool Standard = true;
    QString StyleName = QStringLiteral("Normal text");

    bool IsEqual(const TFontInfo& other) const;
};

enum class TRVAlignment { rvaLeft, rvaRight, rvaCenter, rvaJustify };

struct TParaInfo {
    TRVAlignment Alignment = TRVAlignment::rvaLeft;
    int FirstIndent = 0;  // pixels
    int LeftIndent = 0;
    int RightIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    TColor BackgroundColor = clNone;
    bool Standard = true;
    QString StyleName = QStringLiteral("Paragraph Style");

    bool IsEqual(const TParaInfo& other) const;
};

enum class TRVListType {
    rvlstBullet,
    rvlstPicture,
    rvlstImageList,
    rvlstDecimal,
    rvlstLowerAlpha,
    rvlstUpperAlpha,
    rvlstLowerRoman,
    rvlstUpperRoman,
    rvlstImageListCounter
};

// True for the kinds that number their items.
bool IsNumberedListType(TRVListType type);

struct TRVListLevel {
    TRVListType ListType = TRVListType::rvlstBullet;
    int FirstIndent = 0;
    int MarkerIndent = 0;
    int LeftIndent = 0;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 8;
};

struct TRVListInfo {
    int BaseStyleNo = -1;
    bool OneLevelPreview = true;
    bool Standard = true;
    QString StyleName = QStringLiteral("List Style");
    std::vector<TRVListLevel> Levels;
};

class TRVStyle {
public:
    // One text style ("Normal text", Arial 10) and one paragraph style.
    TRVStyle();

    std::vector<TFontInfo> TextStyles;
    std::vector<TParaInfo> ParaStyles;
    std::vector<TRVListInfo> ListStyles;

    // The number of the first style equal to the given one, -1 when none.
    int FindTextStyle(const TFontInfo& style) const;
    int FindParaStyle(const TParaInfo& style) const;
    // Appends the style and returns its number.
    int AddTextStyle(const TFontInfo& style);
    int AddParaStyle(const TParaInfo& style);
    // The style's number, adding it when no equal style exists.
    int FindOrAddTextStyle(const TFontInfo& style);
    int FindOrAddParaStyle(const TParaInfo& style);

    // The text styles as a style sheet, one rule per line:
    //   /* text styles */
    //   span.rvts0 { font-family: 'Arial'; font-size: 10pt; ... }
    //   a.rvts1, span.rvts1 { ... }          (hyperlink styles)
    // Raises std::runtime_error when the file cannot be written.
    void SaveCSSToFile(const QString& fileName) const;
    QString CSSText() const;
};

// The class name of text style n in exported HTML and the style sheet ("rvts" + n).
QString TextStyleClassName(int styleNo);
