/*
 * Tests the report canvas C_Otchet and its touch print panel by drawing on pages and reading the
 * result back, either as pixels from RenderPage or as text and page sizes from PDF files through
 * poppler's command-line tools. The OtchetTest fixture gives each test a sized canvas with a
 * viewer and a fixed font, and its helpers add a page, select it and open it with BeginDoc, since
 * drawing only takes effect on the selected page between BeginDoc and EndDoc. The pixel positions
 * the tests expect follow from 96 dpi page geometry with 10 mm margins. Printing goes either
 * through the replaceable RunPrintDialog callback or through the panel. CotchetScreen reruns the
 * drawing suites in a child process whose screen reports 120 dpi.
 */
#include "controls/cotchet.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "controls/megabutton.h"
#include "controls/printpanel.h"
#include "model/cbuffer.h"
#include "platform/formatfloat.h"
#include "support/curves.h"
#include "support/poppler.h"
#include "support/temp_folder.h"
#include "support/test_output.h"

namespace {

using namespace testsupport::curves;

// Set in the child run on a 120-dpi screen (CotchetScreen below).
constexpr const char* kScreenDpiVariable = "UTM_COTCHET_SCREEN_DPI";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Matches pure black exactly, so ruling lines, which the tests expect unsmoothed, can be found to
// the pixel; the callers also require white neighbours to prove a line is one pixel wide.
bool IsBlack(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(0, 0, 0);
}

bool IsWhite(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(255, 255, 255);
}

// Smoothed text is rarely pure black.
bool IsDark(QRgb c) {
    // All three channels must be below 128, so anti-aliased grey edges of glyphs still count as
    // ink while the grey brush (128) and white do not.
    return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
}

// The box of dark pixels inside `area`; invalid when there are none.
QRect InkBox(const QImage& img, const QRect& area) {
    // Starts as a null QRect, and each dark pixel is united in as a 1 x 1 rectangle. The result
    // therefore stays invalid when the area holds no ink, and otherwise is the tightest box around
    // it. Both edges of `area` are inclusive.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsDark(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int NotWhite(const QImage& img, const QRect& area) {
    // Counts every pixel that is not exactly white, grey and smoothed pixels included, so a result
    // of 0 proves that nothing at all was drawn in the area.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsWhite(img, x, y) ? 0 : 1;
    }
    return n;
}

void Save(const QImage& img, const char* name) {
    // Writes into the shared test output folder for inspection by eye; no test reads these files
    // back.
    img.save(Q((testsupport::TestOutputFolder() / name).string()));
}

// A canvas fresh for a protocol: viewer made, Times New Roman 13 points
// (17 pixels high), shown at 800 x 600.
class OtchetTest : public testing::Test {
protected:
    void SetUp() override {
        // The separator is fixed before each test so that numbers drawn on pages do not vary with
        // the machine's locale.
        platform::SetDecimalSeparator('.');
        // In the child run the screen must really be the 120-dpi one.
        if (const int dpi = qEnvironmentVariableIntValue(kScreenDpiVariable); dpi != 0) {
            // logicalDotsPerInch is a float, hence the qRound. In an ordinary run the variable is
            // unset and qEnvironmentVariableIntValue gives 0, so the check only runs in the child
            // process.
            ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), dpi);
        }
        // The viewer later fills this widget, so this size sets the room that Preview fits a page
        // into.
        otchet.resize(800, 600);
        otchet.CreateViewer();
        otchet.Font = draw::Font::FromPoints("Times New Roman", 13);
    }

    // Appends a page, selects and opens it.
    void OpenPage(int portrait = 1) {
        // CreatePage does not select the new page (CurPage stays 0 in the orientation test), so
        // the last index is selected before BeginDoc. A portrait value above 0 means portrait; 0
        // or below means landscape.
        otchet.CreatePage(portrait);
        otchet.PageSelect(otchet.PageCount() - 1);
        otchet.BeginDoc();
    }

    // `count` closed portrait pages, each with its sheet number as text.
    void NumberedPages(int count) {
        for (int i = 1; i <= count; ++i) {
            OpenPage();
            // The text sits 20 mm in from both margins. Sheets() later finds these labels in a
            // PDF's text to tell which pages were printed, and in what order.
            otchet.AddLine(20, 20, "Лист " + std::to_string(i));
            otchet.EndDoc();
        }
    }

    QImage Rendered(int i = 0) {
        // A page that is still open renders blank, so the page is closed before it is rendered.
        otchet.EndDoc();
        return otchet.RenderPage(i);
    }

    // Each test gets a fresh canvas, so pages, zoom and fonts never carry over from one test to
    // the next.
    C_Otchet otchet;
};

// ----- pages

using CotchetPages = OtchetTest;

TEST_F(CotchetPages, UsableSizeAndPixelSizeFollowTheOrientation) {
    struct Case {
        int portrait;
        QSize pixels;
        float widthMm, heightMm;
    };
    // The usable size is the paper's pixel size, converted at 96/25.4 px per mm, less two 10 mm
    // margins. For portrait, 792 px / 3.7795 = 209.55 mm, less 20 = 189.55 mm; 1122 px gives
    // 276.86 mm. Landscape swaps both dimensions.
    const Case cases[] = {
        {1, {792, 1122}, 189.55f, 276.86f},
        {7, {792, 1122}, 189.55f, 276.86f},
        {0, {1122, 792}, 276.86f, 189.55f},
        {-1, {1122, 792}, 276.86f, 189.55f},
    };
    // Pages pile up across the cases, so each case reads the last index, and PageWidthMm and
    // PageHeightMm follow the most recently created page.
    for (const Case& c : cases) {
        otchet.CreatePage(c.portrait);
        const int i = otchet.PageCount() - 1;
        EXPECT_EQ(otchet.PageSize(i), c.pixels) << c.portrait;
        EXPECT_EQ(otchet.PageLandscape(i), c.portrait <= 0) << c.portrait;
        EXPECT_NEAR(otchet.PageWidthMm, c.widthMm, 0.005) << c.portrait;
        EXPECT_NEAR(otchet.PageHeightMm, c.heightMm, 0.005) << c.portrait;
    }
    EXPECT_EQ(otchet.CurPage, 0) << "a new page is not selected";
}

TEST_F(CotchetPages, GeometryIsThatOf96DpiWhateverTheScreen) {
    // The child run repeats the drawing tests on a 120-dpi screen.
    EXPECT_FLOAT_EQ(C_Otchet::PxPerMm, 96.0f / 25.4f);
    // Each margin is 37.795 px, which is 10 mm at 96/25.4 px per mm. The child run expects the
    // same values on its 120-dpi screen.
    for (float margin :
         {otchet.MarginLeft, otchet.MarginRight, otchet.MarginTop, otchet.MarginBottom}) {
        EXPECT_NEAR(margin, 37.795f, 0.001f);
    }
}

TEST_F(CotchetPages, DrawingNeedsTheCurrentPageOpen) {
    // Two pages are made but only page 1 is opened. Drawing gets through only while the selected
    // page is also the open one; a table refused this way leaves TabCols at 0.
    otchet.CreatePage(1);
    otchet.CreatePage(1);
    otchet.AddLine(10, 10, "before");  // nothing open
    otchet.PageSelect(1);
    otchet.BeginDoc();
    otchet.PageSelect(0);
    otchet.AddTable(2, 2, 0, 0, 50, 0);  // page 0 is not open
    otchet.AddLine(10, 10, "closed");
    otchet.PageSelect(1);
    otchet.AddLine(10, 10, "open");
    otchet.EndDoc();
    otchet.AddLine(10, 40, "after");

    // Text at 10 mm lands near pixel (75, 75), inside the first box checked below. Text at 40 mm
    // down has y ≈ 37.8 + 151.2 = 189, inside the second box.
    const QRect page(0, 0, 792, 1122);
    EXPECT_EQ(NotWhite(otchet.RenderPage(0), page), 0);
    const QImage drawn = otchet.RenderPage(1);
    EXPECT_TRUE(InkBox(drawn, QRect(70, 70, 100, 30)).isValid()) << "the open page's text";
    EXPECT_FALSE(InkBox(drawn, QRect(70, 185, 100, 30)).isValid()) << "after EndDoc";
    EXPECT_EQ(otchet.TabCols, 0) << "no table was taken";

    // Begun again, a page is drawn anew.
    otchet.BeginDoc();
    EXPECT_EQ(NotWhite(otchet.RenderPage(1), page), 0) << "an open page shows blank";
    otchet.EndDoc();
    // The page is still blank after EndDoc, so reopening it with BeginDoc discarded the earlier
    // text rather than keeping it under the new drawing.
    EXPECT_EQ(NotWhite(otchet.RenderPage(1), page), 0);
}

// Page 0 is portrait and page 1 landscape. With two pages, the indexes -1, 2 and 100 are all out
// of range; each accessor returns its empty value and the selection stays on page 0.
TEST_F(CotchetPages, IndexOutOfRangeChangesNothing) {
    OpenPage(1);
    otchet.EndDoc();
    OpenPage(0);
    otchet.EndDoc();
    otchet.PageSelect(0);
    for (int i : {-1, 2, 100}) {
        otchet.PageSelect(i);
        EXPECT_EQ(otchet.CurPage, 0) << i;
        EXPECT_EQ(otchet.Page(i), nullptr) << i;
        EXPECT_FALSE(otchet.PageLandscape(i)) << i;
        EXPECT_TRUE(otchet.PageSize(i).isEmpty()) << i;
        EXPECT_TRUE(otchet.RenderPage(i).isNull()) << i;
    }
    // A valid index is still accepted after the rejected ones.
    otchet.PageSelect(1);
    EXPECT_EQ(otchet.CurPage, 1);
    EXPECT_NE(otchet.Page(1), nullptr);
}

// ClearList drops the pages and resets the selection, the view page and the shown page (-1 means
// none is shown). The Viewer scroll area survives, so pages made afterwards preview without
// another CreateViewer.
TEST_F(CotchetPages, ClearListKeepsTheViewer) {
    NumberedPages(2);
    otchet.Preview();
    otchet.NextPage();
    otchet.ClearList();
    EXPECT_EQ(otchet.PageCount(), 0);
    EXPECT_EQ(otchet.CurPage, 0);
    EXPECT_EQ(otchet.ViewPage, 0);
    EXPECT_EQ(otchet.ShownPage(), -1);
    EXPECT_NE(otchet.findChild<QScrollArea*>("Viewer"), nullptr);
    NumberedPages(1);
    otchet.Preview();
    EXPECT_EQ(otchet.ShownPage(), 0);
}

// ----- tables

using CotchetTable = OtchetTest;

// ColOffset shifts the inner boundaries away from the even split. 183 mm over 3 columns is 61 mm
// each, so boundary 1 sits at 5 + 61 - 55 = 11 mm and boundary 2 at 5 + 122 + 10 = 137 mm from the
// left margin.
TEST_F(CotchetTable, BoundariesFollowTheColumnOffsets) {
    otchet.ColOffset[1] = -55;
    otchet.ColOffset[2] = 10;
    OpenPage();
    otchet.AddTable(3, 2, 5, 20, 183, 0);
    const QImage img = Rendered();
    Save(img, "cotchet_ruling.png");

    // Pixel columns of 5, 11, 137 and 188 mm from the left margin, rows at
    // 20 mm from the top one, 21 pixels apart (a 17-pixel font).
    struct Line {
        float mm;
        int x;
    };
    // Each x is 37.795 + mm × 3.7795, truncated: 5 mm gives 56.69 → 56, 11 mm gives 79.37 → 79,
    // and 188 mm gives 748.35 → 748.
    const Line lines[] = {{5, 56}, {11, 79}, {137, 555}, {188, 748}};
    for (const Line& l : lines) {
        // The vertical lines are sampled one pixel off the horizontal rules at 113, 134 and 155,
        // so a black pixel proves a vertical line and not a crossing.
        for (int y : {114, 133, 135, 154}) {
            EXPECT_TRUE(IsBlack(img, l.x, y)) << l.mm << " mm, y " << y;
            EXPECT_TRUE(IsWhite(img, l.x - 1, y)) << l.mm << " mm, y " << y;
            EXPECT_TRUE(IsWhite(img, l.x + 1, y)) << l.mm << " mm, y " << y;
        }
    }
    // The first rule is at 20 mm: 37.795 + 75.59 = 113.39 → 113. The next rules follow 21 pixels
    // apart. The white pixel under each rule proves the rule is one pixel thick.
    for (int y : {113, 134, 155}) {
        EXPECT_TRUE(IsBlack(img, 300, y)) << y;
        EXPECT_TRUE(IsWhite(img, 300, y + 1)) << y;
    }
    // Nothing lies above the first rule or below the last one, so two rows give exactly three
    // rules.
    EXPECT_TRUE(IsWhite(img, 300, 112));
    EXPECT_TRUE(IsWhite(img, 300, 156));
    // TabCols and TabWidth record the table that was last accepted.
    EXPECT_EQ(otchet.TabCols, 3);
    EXPECT_EQ(otchet.TabWidth, 183);
}

TEST_F(CotchetTable, RowsAreAsHighAsAskedOrTheFontPlusFour) {
    struct Case {
        int fontHeight;
        float rowH;
        int pitch;
    };
    // A row height of 0 means the font's pixel height plus 4: Font.height -17 gives a pitch of 21
    // and -12 gives 16. A height of 26 is used as given, as a pitch of 26 pixels.
    const Case cases[] = {{-17, 0, 21}, {-12, 0, 16}, {-17, 26, 26}};
    for (const Case& c : cases) {
        // Each case starts from an empty list, so its table lands on page 0, which Rendered()
        // shows by default.
        otchet.ClearList();
        otchet.Font.height = c.fontHeight;
        OpenPage();
        otchet.AddTable(1, 3, 5, 20, 100, c.rowH);
        const QImage img = Rendered();
        for (int r = 0; r <= 3; ++r) {
            EXPECT_TRUE(IsBlack(img, 200, 113 + r * c.pitch)) << c.fontHeight << "/" << r;
            EXPECT_TRUE(IsWhite(img, 200, 114 + r * c.pitch)) << c.fontHeight << "/" << r;
        }
    }
}

TEST_F(CotchetTable, CellTextIsPlacedByItsAlignment) {
    // One 150 mm column (boundaries at pixels 56 and 623), a case per row.
    const int aligns[] = {0, 13, 6, 3, 4, 5, -2, 1, 2};
    // There is one row per alignment code, so each row is one case over the same 150 mm column.
    const int rows = static_cast<int>(std::size(aligns));
    const char* text = "Шпилька";
    OpenPage();
    otchet.AddTable(1, rows, 5, 20, 150, 0);
    for (int r = 0; r < rows; ++r)
        otchet.Cells(0, r, text, aligns[r]);
    const QImage img = Rendered();
    Save(img, "cotchet_cells.png");

    // The text's left stroke may fall on the ruling: compare right edges.
    auto ink = [&](int r) { return InkBox(img, QRect(57, 113 + 21 * r + 1, 566, 20)); };
    // Row 0 uses align 0 and serves as the reference. The expected indents show that 13 and 6 move
    // the text right by that many pixels, while 3, 4, 5 and -2 leave it where align 0 puts it.
    const int atBoundary = ink(0).right();
    struct Case {
        int align;
        int indent;
    };
    const Case indents[] = {{13, 13}, {6, 6}, {3, 0}, {4, 0}, {5, 0}, {-2, 0}};
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(ink(r).right() - atBoundary, indents[r - 1].indent) << "align " << aligns[r];
    }
    // Align 1 centres the text: the middle of the ink must lie within 2 pixels of the column's
    // middle, (56 + 623) / 2 = 339.5.
    const QRect centred = ink(7);
    EXPECT_NEAR((centred.left() + centred.right()) / 2.0, (56 + 623) / 2.0, 2.0);
    // A scratch canvas with the same font measures the text in pixels. Align 2 must end the text
    // on the right boundary, which puts its right edge 623 - 56 - width further right than row
    // 0's.
    QImage scratch(8, 8, QImage::Format_RGB32);
    draw::Canvas measure(scratch);
    measure.SetFont(otchet.Font);
    EXPECT_EQ(ink(8).right() - atBoundary, 623 - 56 - measure.TextWidth(text))
        << "the text's end on the right boundary";
}

TEST_F(CotchetTable, CellTextIsClippedToItsCell) {
    OpenPage();
    // Column 0's interior is pixels 57 to 130. The long text must leave no ink from 134 onward,
    // inside the next cell.
    otchet.AddTable(2, 1, 5, 20, 40, 0);  // 20 mm columns: 56 ... 132 ... 207
    otchet.Cells(0, 0, "Предел текучести условный", 0);
    const QImage img = Rendered();
    EXPECT_TRUE(InkBox(img, QRect(57, 114, 74, 19)).isValid());
    EXPECT_FALSE(InkBox(img, QRect(134, 114, 70, 19)).isValid());
}

TEST_F(CotchetTable, MergedCellsClearTheRulingInsideTheBlock) {
    OpenPage();
    otchet.AddTable(3, 3, 5, 20, 150, 30);  // boundaries at 56, 245, 434, 623
    otchet.ComCells(0, 0, 1, 1, "", 0);     // rows at 113, 143, 173, 203
    const QImage img = Rendered();
    Save(img, "cotchet_merged.png");
    // Gone: the inner boundary, the inner row line and the block's own edges.
    EXPECT_TRUE(IsWhite(img, 245, 120));
    EXPECT_TRUE(IsWhite(img, 245, 160));
    EXPECT_TRUE(IsWhite(img, 100, 143));
    EXPECT_TRUE(IsWhite(img, 56, 130));
    EXPECT_TRUE(IsWhite(img, 100, 113));
    EXPECT_TRUE(IsWhite(img, 434, 130)) << "the block's right edge";
    EXPECT_TRUE(IsWhite(img, 100, 173)) << "the block's bottom edge";
    // Kept: the ruling outside it.
    EXPECT_TRUE(IsBlack(img, 245, 190));
    EXPECT_TRUE(IsBlack(img, 434, 190));
    EXPECT_TRUE(IsBlack(img, 500, 143));
    EXPECT_TRUE(IsBlack(img, 623, 130));
    EXPECT_TRUE(IsBlack(img, 100, 203));
}

TEST_F(CotchetTable, MergedCellTextIsPlacedByItsAlignment) {
    enum class H { Left, Centre, Right };
    enum class V { Top, Middle };
    struct Case {
        int align;
        H h;
        V v;
    };
    // Align 1 is centred at the top, 2 centred in the middle, 3 right-aligned in the middle, and
    // both 0 and 7 left-aligned at the top. The tolerances allow for side bearings and line
    // spacing.
    const Case cases[] = {{1, H::Centre, V::Top},
                          {2, H::Centre, V::Middle},
                          {3, H::Right, V::Middle},
                          {0, H::Left, V::Top},
                          {7, H::Left, V::Top}};
    for (const Case& c : cases) {
        otchet.ClearList();
        OpenPage();
        otchet.AddTable(3, 3, 5, 20, 150, 40);  // block 56 ... 623 by 113 ... 233
        otchet.ComCells(0, 0, 2, 2, "ШШШ", c.align);
        const QRect ink = InkBox(Rendered(), QRect(57, 114, 566, 119));
        ASSERT_TRUE(ink.isValid()) << c.align;
        if (c.h == H::Left) {
            EXPECT_LE(ink.left() - 56, 3) << c.align;
        } else if (c.h == H::Right) {
            EXPECT_LE(623 - ink.right(), 3) << c.align;
        } else {
            // The block spans 56 to 623, so its horizontal centre is 339.5.
            EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 339.5, 2.0) << c.align;
        }
        if (c.v == V::Top) {
            EXPECT_LE(ink.top() - 113, 8) << c.align;
        } else {
            // Three 40-pixel rows from 113 end at 233, so the vertical middle is (113 + 233) / 2 =
            // 173.
            EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 173, 4.0) << c.align;
        }
    }

    // Align 1 wraps at words within the block.
    otchet.ClearList();
    OpenPage();
    // A 30 mm column is about 113 pixels wide, too narrow for the phrase on one line. Ink more
    // than three 17-pixel lines tall shows that the text wrapped, and no ink may appear past x
    // 170.
    otchet.AddTable(1, 3, 5, 20, 30, 40);  // 56 ... 169
    otchet.ComCells(0, 0, 0, 2, "Показания машины при прямом ходе", 1);
    const QImage img = Rendered();
    const QRect ink = InkBox(img, QRect(57, 114, 112, 119));
    EXPECT_GT(ink.height(), 3 * 17) << "four lines or so";
    EXPECT_FALSE(InkBox(img, QRect(171, 100, 300, 150)).isValid()) << "nothing past the block";
}

TEST_F(CotchetTable, MergedCellsTakeThePagesLastFont) {
    // Rows of fixed height, so only the font can make a difference.
    const auto big = draw::Font::FromPoints("Times New Roman", 20);
    const auto small = draw::Font::FromPoints("Times New Roman", 8);
    // A merged cell takes its font from the page's last drawing, here the table drawn with
    // `assigned`, and not from Font as it stands at the ComCells call. With a second page open,
    // selecting page 0 again must restore page 0's own last font, not the other page's small one.
    auto render = [&](const draw::Font& assigned, const draw::Font& current, bool otherPage) {
        otchet.ClearList();
        otchet.Font = assigned;
        OpenPage();
        otchet.AddTable(3, 2, 5, 20, 150, 40);
        if (otherPage) {
            // Another page open at the same time, with its own last font.
            otchet.Font = small;
            OpenPage();
            otchet.AddTable(3, 2, 5, 20, 150, 40);
            otchet.PageSelect(0);
        }
        otchet.Font = current;
        otchet.ComCells(0, 0, 2, 1, "Прямой ход", 2);
        otchet.EndDoc();
        return otchet.RenderPage(0);
    };
    const QImage reference = render(big, big, false);
    EXPECT_TRUE(render(big, small, false) == reference) << "the current Font is not the page's";
    EXPECT_TRUE(render(big, small, true) == reference) << "each page keeps its own";
    // The output changes only when the table itself was drawn in the small font.
    EXPECT_FALSE(render(small, small, false) == reference);
}

TEST_F(CotchetTable, GraphFillsItsRectangleOnly) {
    C_Buffer buffer;
    Record(ToFracture(Bilinear{}, 2000, {78.54, 50.0}), buffer);
    // 100 x 80 mm at (5, 100): pixels 56 ... 433 by 415 ... 717.
    OpenPage();
    otchet.GetGraf(&buffer, "L,мм", "F,кН", 2, 1, 5, 100, 100, 80);
    const QImage img = Rendered();
    Save(img, "cotchet_graph.png");
    // More than 2000 non-white pixels must lie inside the rectangle. The four bands around it
    // (top, bottom, right and left) must stay blank, so the graph keeps to its rectangle.
    EXPECT_GT(NotWhite(img, QRect(56, 415, 378, 302)), 2000);
    EXPECT_EQ(NotWhite(img, QRect(0, 0, 792, 415)), 0);
    EXPECT_EQ(NotWhite(img, QRect(0, 717, 792, 405)), 0);
    EXPECT_EQ(NotWhite(img, QRect(434, 0, 358, 1122)), 0);
    EXPECT_EQ(NotWhite(img, QRect(0, 0, 56, 1122)), 0);

    // A window set beforehand shows a part of the curve: another picture.
    otchet.ClearList();
    OpenPage();
    // A window set before GetGraf replaces the automatic scaling for that graph, so the picture
    // must differ from the autoscaled one above.
    otchet.SetOrigin(0, 0, 1, 0, 20);
    otchet.GetGraf(&buffer, "L,мм", "F,кН", 2, 1, 5, 100, 100, 80);
    EXPECT_FALSE(Rendered() == img);
}

TEST_F(CotchetTable, GraphKeepsTheDrawingOrderAndThePagesState) {
    C_Buffer buffer;
    Record(Ramp(100), buffer);
    // The graph at pixels 56 ... 433 by 415 ... 717; the grey box of
    // AddText, from the page's corner to (300, 500), overlaps it. AddText
    // also leaves the page's brush grey, and the table its font: both must
    // go on past the graph into the merged cells.
    auto page = [&](bool graph, bool graphFirst) {
        otchet.ClearList();
        otchet.Font = draw::Font::FromPoints("Times New Roman", 20);
        OpenPage();
        otchet.AddTable(3, 2, 5, 20, 150, 40);
        if (graph && graphFirst) otchet.GetGraf(&buffer, "X", "Y", 2, 1, 5, 100, 100, 80);
        otchet.AddText(300, 500, "");
        if (graph && !graphFirst) otchet.GetGraf(&buffer, "X", "Y", 2, 1, 5, 100, 100, 80);
        otchet.Font = draw::Font::FromPoints("Times New Roman", 8);
        otchet.ComCells(1, 0, 2, 1, "Прямой ход", 2);
        return Rendered();
    };
    const QImage plain = page(false, false);
    // The block is columns 1 and 2 across rows 0 and 1, as ComCells(1, 0, 2, 1) spans it, with its
    // borders included.
    const QRect block(245, 113, 379, 82);
    // ComCells fills its block with the brush that AddText left grey, so pixel (300, 150) shows
    // that colour.
    EXPECT_EQ(plain.pixel(300, 150), qRgb(128, 128, 128)) << "the block in the grey brush";
    for (bool graphFirst : {false, true}) {
        const QImage img = page(true, graphFirst);
        // Pixel (200, 450) lies in both the graph and the grey box. It is grey only when AddText
        // came after the graph and painted over it, so the page keeps the calls in their order.
        EXPECT_EQ(img.pixel(200, 450) == qRgb(128, 128, 128), graphFirst) << graphFirst;
        // The merged block matches the page without a graph either way: the graph drawn in between
        // must not reset the brush or the font the page carried.
        EXPECT_TRUE(img.copy(block) == plain.copy(block)) << graphFirst;

        // One picture of the whole page replays the same.
        QImage whole(792, 1122, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            painter.drawPicture(0, 0, *otchet.Page(0));
        }
        EXPECT_TRUE(whole == img) << graphFirst;
    }
}

TEST_F(CotchetTable, GraphWithoutRoomOrRendererDrawsNothing) {
    C_Buffer buffer;
    Record(Ramp(100), buffer);
    struct Case {
        float w, h;
    };
    // Zero or negative sizes, and a width of 0.2 mm (about 0.76 pixel at 3.78 px/mm), must leave
    // the whole page blank.
    const Case cases[] = {{100, 0}, {100, -20}, {0, 50}, {-5, 50}, {0.2f, 50}};
    for (const Case& c : cases) {
        otchet.ClearList();
        OpenPage();
        otchet.GetGraf(&buffer, "X", "Y", 2, 1, 5, 100, c.w, c.h);
        EXPECT_EQ(NotWhite(Rendered(), QRect(0, 0, 792, 1122)), 0) << c.w << " x " << c.h;
    }
    otchet.ClearList();
    OpenPage();
    otchet.GetGraf(nullptr, "X", "Y", 2, 1, 5, 100, 100, 80);
    EXPECT_EQ(NotWhite(Rendered(), QRect(0, 0, 792, 1122)), 0) << "no buffer";
    // A canvas without CreateViewer draws no graph, even with a valid buffer and an open page.
    C_Otchet bare;  // CreateViewer makes the renderer
    bare.CreatePage(1);
    bare.BeginDoc();
    bare.GetGraf(&buffer, "X", "Y", 2, 1, 5, 100, 100, 80);
    bare.EndDoc();
    EXPECT_EQ(NotWhite(bare.RenderPage(0), QRect(0, 0, 792, 1122)), 0);
}

// ----- viewer

using CotchetViewer = OtchetTest;

TEST_F(CotchetViewer, FillsThePanelAndIsReplacedWhole) {
    otchet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otchet));
    auto* viewer = otchet.findChild<QScrollArea*>("Viewer");
    ASSERT_NE(viewer, nullptr);
    // Once the widget is shown, the viewer's geometry is the widget's whole rectangle. A second
    // CreateViewer replaces the viewer, leaving exactly one child named Viewer.
    EXPECT_EQ(viewer->geometry(), otchet.rect());
    otchet.CreateViewer();
    EXPECT_EQ(otchet.findChildren<QScrollArea*>("Viewer").size(), 1);
}

TEST_F(CotchetViewer, PagingHoldsAtTheEnds) {
    NumberedPages(3);
    enum Op { Preview, Next, Last };
    struct Step {
        Op op;
        int viewPage;
        int shown;
    };
    // Preview shows page 0, and LastPage at page 0 stays there. NextPage then moves to 1 and 2 and
    // holds at 2. A second Preview shows page 0 again while GetCurrentPage still reports 2, so the
    // following LastPage steps from 2 to 1 and shows it.
    const Step steps[] = {
        {Preview, 0, 0}, {Last, 0, 0},    {Next, 1, 1}, {Next, 2, 2},
        {Next, 2, 2},    {Preview, 2, 0}, {Last, 1, 1},
    };
    for (const Step& s : steps) {
        if (s.op == Preview) otchet.Preview();
        if (s.op == Next) otchet.NextPage();
        if (s.op == Last) otchet.LastPage();
        // The pointer difference prints the step's index in failure messages.
        EXPECT_EQ(otchet.GetCurrentPage(), s.viewPage) << &s - steps;
        EXPECT_EQ(otchet.ShownPage(), s.shown) << &s - steps;
    }
}

TEST_F(CotchetViewer, ZoomStepsAndTheViewersLimits) {
    NumberedPages(1);
    enum Op { Up, Down, Set };
    struct Case {
        int start;
        Op op;
        int arg;
        int zoom;
    };
    // ZoomUp adds 10 up to a ceiling of 500, so 495 becomes 500. ZoomDown subtracts 10 only when
    // the result stays at 2 or more, so 12 gives 2 but 5 stays 5. SetZoom accepts 2 to 2000 and
    // ignores 1 and 2001.
    const Case cases[] = {
        {495, Up, 0, 500}, {500, Up, 0, 500},      {100, Up, 0, 110},  {5, Down, 0, 5},
        {12, Down, 0, 2},  {100, Down, 0, 90},     {100, Set, 1, 100}, {100, Set, 2001, 100},
        {100, Set, 2, 2},  {100, Set, 2000, 2000},
    };
    for (const Case& c : cases) {
        // The starting zoom is set and asserted first, so each case begins from a known value
        // whatever the previous case left.
        otchet.SetZoom(c.start);
        ASSERT_EQ(otchet.Zoom(), c.start);
        if (c.op == Up) otchet.ZoomUp();
        if (c.op == Down) otchet.ZoomDown();
        if (c.op == Set) otchet.SetZoom(c.arg);
        EXPECT_EQ(otchet.Zoom(), c.zoom) << c.start << " op " << c.op << " " << c.arg;
    }
}

TEST_F(CotchetViewer, PreviewFitsTheWholePageAndShowsIt) {
    OpenPage();
    otchet.AddText(300, 200, "");  // a grey box from the page's corner
    otchet.EndDoc();
    OpenPage(0);
    otchet.EndDoc();
    otchet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otchet));
    otchet.Preview();
    auto* viewer = otchet.findChild<QScrollArea*>("Viewer");
    const QSize room = viewer->maximumViewportSize();
    const QSize page = viewer->widget()->size();
    Save(otchet.grab().toImage(), "cotchet_viewer.png");
    // Preview picks the largest whole percentage at which the page fits the viewport in both
    // directions, using integer division. The shown page is then no taller than the viewport and
    // less than 12 pixels short of it.
    EXPECT_EQ(otchet.Zoom(), std::min(room.width() * 100 / 792, room.height() * 100 / 1122));
    EXPECT_LE(page.height(), room.height());
    EXPECT_GT(page.height(), room.height() - 12);

    // Reduced and enlarged: the box where the zoom puts it.
    for (int zoom : {50, 200}) {
        otchet.SetZoom(zoom);
        const QImage shown = viewer->widget()->grab().toImage();
        // At zoom z the widget is the page scaled by z/100. The grey box's point (150, 100) and
        // the white point (400, 100) land at those coordinates times the scale.
        const double s = zoom / 100.0;
        EXPECT_EQ(shown.size(), QSize(792, 1122) * s);
        EXPECT_EQ(shown.pixel(static_cast<int>(150 * s), static_cast<int>(100 * s)),
                  qRgb(128, 128, 128))
            << zoom;
        EXPECT_EQ(shown.pixel(static_cast<int>(400 * s), static_cast<int>(100 * s)),
                  qRgb(255, 255, 255))
            << zoom;
    }

    otchet.NextPage();  // landscape: fitted anew
    EXPECT_EQ(otchet.Zoom(), std::min(room.width() * 100 / 1122, room.height() * 100 / 792));
}

TEST_F(CotchetViewer, NothingHappensWithoutViewerOrPages) {
    int dialogs = 0;
    auto count = [&](QPrinter&, int) {
        ++dialogs;
        return false;
    };
    // The counting callback fails the test's last check if any call reaches the print dialog.
    otchet.RunPrintDialog = count;
    // A viewer, no pages.
    otchet.Preview();
    otchet.NextPage();
    otchet.ZoomUp();
    otchet.ZoomPage();
    otchet.Print();
    // With a viewer but no pages, every call is a no-op: the zoom stays at 100 and nothing is
    // shown.
    EXPECT_EQ(otchet.Zoom(), 100);
    EXPECT_EQ(otchet.ShownPage(), -1);

    // Pages, no viewer.
    C_Otchet bare;
    bare.RunPrintDialog = count;
    bare.CreatePage(1);
    bare.CreatePage(1);
    bare.Preview();
    bare.NextPage();
    bare.ZoomUp();
    bare.SetZoom(50);
    bare.SetupPrint();
    // With pages but no viewer, the paging, zoom and print calls change nothing, and SetZoom(50)
    // is ignored as well.
    EXPECT_EQ(bare.ViewPage, 0);
    EXPECT_EQ(bare.Zoom(), 100);
    EXPECT_EQ(bare.ShownPage(), -1);
    EXPECT_EQ(dialogs, 0);
}

// ----- printing and PDF, read back with poppler's tools

QString Tool(const char* name) {
    // Returns an empty string when the tool is not on the search path; the skip macro below tests
    // for that.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// GTEST_SKIP returns from the enclosing function, so the macro must be placed directly in a test
// body, before any use of the tools.
#define REQUIRE_POPPLER()                                                          \
    if (Tool("pdftotext").isEmpty() || Tool("pdfinfo").isEmpty()) {                \
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed"; \
    }

std::string RunTool(const char* name, const QStringList& args) {
    // An empty string stands for a tool that could not be run, so callers then find nothing and
    // return their empty results.
    return testsupport::Poppler(QString::fromLatin1(name), args).value_or("");
}

// The text of each page, in order.
std::vector<std::string> PdfPages(const std::string& file) {
    // -layout keeps words in their positions on the page, and "-" sends the text to standard
    // output. pdftotext ends each page with a form feed, so splitting at form feeds gives one
    // entry per page; any text after the last form feed is not kept.
    const std::string text = RunTool("pdftotext", {"-layout", Q(file), "-"});
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
        pages.push_back(text.substr(from, at - from));
    return pages;
}

std::string PdfInfo(const std::string& file, int first = 0, int last = 0) {
    QStringList args;
    // The per-page size lines that the orientation test reads appear only when -f and -l give a
    // page range.
    if (first > 0) args << "-f" << QString::number(first) << "-l" << QString::number(last);
    args << Q(file);
    return RunTool("pdfinfo", args);
}

// Where a word's text starts on a page, in points from the left; -1 when
// it is not there.
double PdfWordX(const std::string& file, int page, const std::string& word) {
    const QString n = QString::number(page);
    // -bbox lists each word of the one page with its box coordinates. The search takes the word's
    // first occurrence and the nearest xMin before it. The offset of 6 skips the characters of
    // xMin=", and stod stops at the closing quote.
    const std::string xml = RunTool("pdftotext", {"-bbox", "-f", n, "-l", n, Q(file), "-"});
    const size_t at = xml.find(">" + word + "</word>");
    if (at == std::string::npos) return -1;
    const size_t x = xml.rfind("xMin=\"", at);
    return x == std::string::npos ? -1 : std::stod(xml.substr(x + 6));
}

int PdfPageCount(const std::string& file) {
    const std::string info = PdfInfo(file);
    const size_t at = info.find("Pages:");
    // "Pages:" is 6 characters long, and stoi skips the spaces that follow it; -1 means pdfinfo
    // gave no page count.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The sheet numbers on the pages of a file, in order.
std::vector<int> Sheets(const std::string& file) {
    std::vector<int> sheets;
    for (const std::string& page : PdfPages(file)) {
        const size_t at = page.find("Лист ");
        // In UTF-8 the four Cyrillic letters of the label take 8 bytes, and the space makes 9, so
        // the number starts at at + 9. A page without the label counts as sheet 0.
        sheets.push_back(at == std::string::npos ? 0 : std::stoi(page.substr(at + 9)));
    }
    return sheets;
}

class CotchetPrint : public OtchetTest {
protected:
    // A dialog that "prints to file" with the range and copies given.
    void FakeDialog(int from, int to, int copies = 1, bool collate = true) {
        // Records what Print passes in, the page count and the printer's starting range, before
        // changing anything. A `from` of 0 leaves the range as Print set it, so all pages print.
        // Returning true tells Print that the dialog was accepted.
        otchet.RunPrintDialog = [=, this](QPrinter& printer, int pageCount) {
            seenCount = pageCount;
            seenFrom = printer.fromPage();
            seenTo = printer.toPage();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Q(file));
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            printer.setCopyCount(copies);
            printer.setCollateCopies(collate);
            return true;
        };
    }

    testsupport::TempFolder folder;
    // The file lives in this test's own temporary folder, so tests never read one another's
    // output.
    std::string file = folder.File("printed.pdf");
    int seenCount = 0, seenFrom = 0, seenTo = 0;
};

TEST_F(CotchetPrint, ChosenRangePrintsThosePagesInOrder) {
    REQUIRE_POPPLER();
    NumberedPages(4);
    otchet.Preview();
    FakeDialog(2, 3);
    otchet.Print();
    EXPECT_EQ(seenCount, 4);
    // Print opens the dialog with the full range, 1 to 4 of 4 pages. The callback's range 2 to 3
    // then yields a two-page PDF with sheets 2 and 3.
    EXPECT_EQ(seenFrom, 1) << "the dialog opens from 1 to N";
    EXPECT_EQ(seenTo, 4);
    EXPECT_EQ(PdfPageCount(file), 2);
    EXPECT_EQ(Sheets(file), (std::vector<int>{2, 3}));

    FakeDialog(0, 0);  // all pages
    // SetupPrint also runs the dialog and prints, here into the same file, now with all four
    // sheets.
    otchet.SetupPrint();
    EXPECT_EQ(Sheets(file), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CotchetPrint, CancelledDialogPrintsNothing) {
    NumberedPages(2);
    otchet.Preview();
    int dialogs = 0;
    // This callback sets an output file but returns false, so Print must not write it and the file
    // never appears.
    otchet.RunPrintDialog = [&](QPrinter& printer, int) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(file));
        return false;
    };
    otchet.Print();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CotchetPrint, CopiesAreHonouredOnce) {
    REQUIRE_POPPLER();
    NumberedPages(2);
    otchet.Preview();
    struct Case {
        int copies;
        bool collate;
        std::vector<int> sheets;
    };
    // The sheet lists check the exact total of copies times pages. Collated copies repeat the
    // whole run; uncollated copies repeat each sheet in turn.
    const Case cases[] = {
        {1, true, {1, 2}},
        {2, true, {1, 2, 1, 2}},
        {3, false, {1, 1, 1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        FakeDialog(0, 0, c.copies, c.collate);
        otchet.Print();
        EXPECT_EQ(Sheets(file), c.sheets) << c.copies << (c.collate ? " collated" : "");
    }
}

TEST_F(CotchetPrint, PrinterFailureIsAPlainFalse) {
    NumberedPages(1);
    // Every failure is reported as false and leaves no file: an unwritable path, pages 3 to 5 of a
    // one-page document, and a canvas with no pages.
    EXPECT_FALSE(otchet.WritePdf(Q(folder.File("no-such-folder/out.pdf"))));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Q(file));
    EXPECT_FALSE(otchet.PrintPages(printer, 3, 5, 1)) << "no such pages";
    EXPECT_FALSE(std::filesystem::exists(file));
    C_Otchet empty;
    EXPECT_FALSE(empty.WritePdf(Q(file)));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// ----- the touch print panel

TMegaButton* PanelButton(QWidget* window, const char* name) {
    // A missing button fails the test here and returns null, which Tap then skips instead of
    // clicking.
    auto* b = window->findChild<TMegaButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

void Tap(QWidget* window, const char* name, int times = 1) {
    TMegaButton* b = PanelButton(window, name);
    // Each click lands at the button's centre, inside its own rectangle.
    for (int i = 0; b != nullptr && i < times; ++i)
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

std::string Shown(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(l, nullptr) << name;
    // Returns an empty string for a missing label, after the failed check has been reported.
    return l != nullptr ? l->text().toStdString() : "";
}

// Runs the panel with `during` done on it once it is shown.
std::optional<PrintChoice> RunWith(TPrintPanel& panel, const std::function<void()>& during) {
    // The callback is queued with zero delay, so it runs while Run is handling events with the
    // panel shown. It has to end the panel with OK or Cancel for Run to return a result.
    QTimer::singleShot(0, during);
    return panel.Run();
}

TEST(PrintPanel, ChoicesOfPrinterCopiesAndPagesReachThePrinter) {
    QWidget window;
    window.resize(1032, 755);
    window.show();
    TPrintPanel panel(&window, {"Лаборатория", "Бухгалтерия"}, "Бухгалтерия", 4, "/tmp/p.pdf");
    const auto choice = RunWith(panel, [&] {
        // Printers get buttons in list order, so the preferred name is PrintPrinter1 and starts
        // pressed, with the PDF file field disabled.
        EXPECT_TRUE(PanelButton(&window, "PrintPrinter1")->Down) << "the preferred printer";
        EXPECT_FALSE(PanelButton(&window, "PrintPrinter0")->Down);
        EXPECT_FALSE(panel.FileField()->isEnabled());
        EXPECT_EQ(window.findChild<QLabel*>("PrintNoPrinter"), nullptr);
        EXPECT_EQ(Shown(&window, "PrintCopies"), "1");
        EXPECT_EQ(Shown(&window, "PrintFrom"), "1");
        EXPECT_EQ(Shown(&window, "PrintTo"), "4");
        Tap(&window, "PrintPrinter0");
        EXPECT_FALSE(PanelButton(&window, "PrintPrinter1")->Down);
        Tap(&window, "PrintCopiesMinus");  // not below 1
        Tap(&window, "PrintCopiesPlus", 3);
        Tap(&window, "PrintToPlus");  // not past the last page
        Tap(&window, "PrintToMinus");
        Tap(&window, "PrintFromPlus", 5);  // not past "по"
        Tap(&window, "PrintFromMinus");
        // Copies: minus at 1 stays at 1, and three pluses give 4. To: plus at 4 of 4 pages stays
        // at 4, and minus gives 3. From: five pluses stop at 3, the current To, and minus gives 2.
        EXPECT_EQ(Shown(&window, "PrintCopies"), "4");
        EXPECT_EQ(Shown(&window, "PrintFrom"), "2");
        EXPECT_EQ(Shown(&window, "PrintTo"), "3");
        Tap(&window, "PrintOk");
    });
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->printer, QStringLiteral("Лаборатория"));
    EXPECT_EQ(choice->copies, 4);
    EXPECT_EQ(choice->from, 2);
    EXPECT_EQ(choice->to, 3);
    EXPECT_TRUE(panel.isHidden());

    QPrinter printer;
    // A range of 2 to 3 out of 4 pages becomes a PageRange, with copies collated.
    ApplyPrintChoice(*choice, 4, printer);
    EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
    EXPECT_EQ(printer.fromPage(), 2);
    EXPECT_EQ(printer.toPage(), 3);
    EXPECT_TRUE(printer.collateCopies());

    // The PDF file: its name, all pages, the copies as chosen.
    ApplyPrintChoice({"", "/tmp/x.pdf", 2, 1, 4}, 4, printer);
    // An empty printer name selects PDF output to the given file, and 1 to 4 of 4 pages is the
    // whole document, so the range is AllPages.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
    EXPECT_EQ(printer.copyCount(), 2);
}

TEST(PrintPanel, WithoutAPrinterItSaysSoAndOffersThePdfFile) {
    QWidget window;
    window.resize(1032, 755);
    window.show();
    // No printers, no preferred name and a single page: the panel shows the no-printer label and
    // preselects the PDF file.
    TPrintPanel panel(&window, {}, "", 1, "/tmp/p.pdf");
    const auto choice = RunWith(panel, [&] {
        auto* none = window.findChild<QLabel*>("PrintNoPrinter");
        ASSERT_NE(none, nullptr);
        EXPECT_TRUE(none->isVisible());
        EXPECT_NE(none->text().indexOf(QStringLiteral("PDF")), -1);
        EXPECT_TRUE(PanelButton(&window, "PrintToPdf")->Down);
        EXPECT_TRUE(panel.FileField()->isEnabled());
        // One page: nothing to choose.
        EXPECT_EQ(window.findChild<QLabel*>("PrintFrom"), nullptr);
        // Without a name the panel stays open.
        panel.FileField()->clear();
        Tap(&window, "PrintOk");
        EXPECT_TRUE(panel.isVisible());
        // OK with an empty name keeps the panel visible and tints the field's base colour pink; OK
        // with a non-empty name then closes the panel with that file.
        EXPECT_EQ(panel.FileField()->palette().color(QPalette::Base), QColor(255, 192, 203));
        panel.FileField()->setText("/tmp/other.pdf");
        Tap(&window, "PrintOk");
    });
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->printer.isEmpty());
    EXPECT_EQ(choice->pdfFile, QStringLiteral("/tmp/other.pdf"));
}

TEST(PrintPanel, FitsTheWindowTouchSizedAndIsRendered) {
    for (const QSize size : {QSize(1032, 755), QSize(1920, 1080)}) {
        QWidget window;
        window.resize(size);
        window.show();
        TPrintPanel panel(&window, {"Лаборатория", "HP LaserJet 1320 (этаж 2)", "Бухгалтерия"}, "",
                          4, "/home/operator/SaveTest/Протокол.pdf");
        RunWith(panel, [&] {
            QWidget* frame = window.findChild<QWidget*>("PrintPanel");
            ASSERT_NE(frame, nullptr);
            // In both the small window and the 1920 x 1080 one, the panel's frame lies inside the
            // window. Each visible button is at least 56 pixels high and wide enough for its
            // caption.
            EXPECT_TRUE(window.rect().contains(frame->geometry())) << size.width();
            for (TMegaButton* b : frame->findChildren<TMegaButton*>()) {
                if (!b->isVisible()) continue;
                EXPECT_GE(b->height(), 56) << b->objectName().toStdString();
                EXPECT_LE(b->CaptionWidthNeeded(), b->width()) << b->Caption;
            }
            const QString name =
                QStringLiteral("print_panel_%1x%2.png").arg(size.width()).arg(size.height());
            window.grab().save(Q((testsupport::TestOutputFolder() / name.toStdString()).string()));
            Tap(&window, "PrintCancel");
        });
    }
}

TEST_F(CotchetPrint, ThePanelPrintsTheChosenPagesAndCopiesIntoAPdf) {
    REQUIRE_POPPLER();
    NumberedPages(4);
    // With PdfFolder set, Print shows the panel, and its file field offers Протокол.pdf in that
    // folder.
    otchet.PdfFolder = Q(folder.File("protocols"));
    otchet.show();
    const bool printers = !QPrinterInfo::availablePrinterNames().isEmpty();
    bool offered = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = otchet.window();
        auto* field = w->findChild<QLineEdit*>("PrintFile");
        ASSERT_NE(field, nullptr);
        offered = field->text() == Q(folder.File("protocols/Протокол.pdf"));
        // A station without a printer says so (as the test machine has none).
        EXPECT_EQ(w->findChild<QLabel*>("PrintNoPrinter") != nullptr, !printers);
        Tap(w, "PrintToPdf");
        Tap(w, "PrintFromPlus");
        Tap(w, "PrintCopiesPlus");
        Tap(w, "PrintOk");
    });
    otchet.Print();
    EXPECT_TRUE(offered);
    const std::string pdf = folder.File("protocols/Протокол.pdf");
    // One From plus and one Copies plus give pages 2 to 4, twice and collated.
    EXPECT_EQ(Sheets(pdf), (std::vector<int>{2, 3, 4, 2, 3, 4}));
    // The next one does not overwrite it.
    EXPECT_EQ(FreePdfName(Q(folder.File("protocols"))),
              Q(folder.File("protocols/Протокол (2).pdf")));
}

TEST_F(CotchetPrint, CancelOnThePanelPrintsNothing) {
    NumberedPages(2);
    otchet.PdfFolder = Q(folder.path());
    otchet.show();
    QTimer::singleShot(0, [&] {
        // Cancel after choosing PDF must leave the folder empty, with not even a file name
        // reserved.
        Tap(otchet.window(), "PrintToPdf");
        Tap(otchet.window(), "PrintCancel");
    });
    otchet.Print();
    EXPECT_FALSE(std::filesystem::exists(folder.File("Протокол.pdf")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A protocol-like portrait sheet and a landscape graph sheet.
void SampleDocument(C_Otchet& otchet, const C_Buffer& buffer) {
    otchet.ClearList();
    otchet.CreateViewer();
    otchet.Font = draw::Font::FromPoints("Vortalinz", 13);
    otchet.CreatePage(1);
    otchet.PageSelect(0);
    otchet.BeginDoc();
    otchet.AddLine(70, 0, "Протокол испытания № 17");
    otchet.AddLine(80, 5.7f, "На машине ИР-5");
    // These are the same column shifts as in the ruling test, giving boundaries at 11 and 137 mm.
    otchet.ColOffset[1] = -55;
    otchet.ColOffset[2] = 10;
    otchet.AddTable(3, 4, 5, 11.4f, 183, 0);
    // The marker characters in these row texts come out as the symbols that the PDF check below
    // expects.
    const char* rows[][3] = {{"№", "Параметр", "Данные"},
                             {"1", "Метод испытания", "ГОСТ 1497"},
                             {"2", "Предел прочности `в, Н/мм~", "452.3"},
                             {"3", "Относительное удлинение @, %", "21.5"}};
    for (int r = 0; r < 4; ++r) {
        otchet.Cells(0, r, rows[r][0], 1);
        // The header row uses align 1. Body rows use 13 in the middle column and 15 in the last.
        otchet.Cells(1, r, rows[r][1], r == 0 ? 1 : 13);
        otchet.Cells(2, r, rows[r][2], r == 0 ? 1 : 15);
    }
    otchet.AddLine(4, 40, "Заключение: соответствует");
    otchet.AddLine(80, 45.6f, "График:");
    // The graph takes the page's usable width less its 5 mm indent, and 200 mm of height.
    otchet.GetGraf(&buffer, "L,мм", "F,кН", 2, 1, 5, 51.3f, otchet.PageWidthMm - 5, 200);
    otchet.AddLine(15, 266,
                   "Испытание провел:                                   _________  Иванов");
    // The sheet label is placed relative to the page's usable size, so it moves with the
    // orientation.
    otchet.AddLine(otchet.PageWidthMm - 30, otchet.PageHeightMm, "Лист 1 из 2");
    otchet.EndDoc();

    otchet.CreatePage(0);
    otchet.PageSelect(1);
    otchet.BeginDoc();
    // The landscape sheet sets a window before its full-page graph, instead of scaling
    // automatically.
    otchet.SetOrigin(0, 0, 10, 0, 40);
    otchet.GetGraf(&buffer, "", "", 2, 1, 0, 0, otchet.PageWidthMm, otchet.PageHeightMm - 1);
    otchet.AddLine(otchet.PageWidthMm - 30, otchet.PageHeightMm, "Лист 2 из 2");
    otchet.EndDoc();
}

// A graph is drawn when its sheet is first needed: a sheet drawn after the
// others were made, as the preview does going straight to the last sheet,
// looks as it does drawn as soon as it was made.
TEST_F(CotchetPrint, ASheetLooksTheSameWhicheverIsShownFirst) {
    C_Buffer buffer;
    Record(ToFracture(Bilinear{}, 5000, {78.54, 50.0}), buffer);
    // Sheet 1 autoscaled, with text over its graph's edge after it; sheet 2
    // a chosen window.
    const auto sheet = [&](C_Otchet& o, int k) {
        // Sheet 0 is portrait and sheet 1 landscape. The page is selected by k, so the lambda must
        // be called for 0 before 1.
        o.CreatePage(k == 0 ? 1 : 0);
        o.PageSelect(k);
        o.BeginDoc();
        if (k == 0) {
            o.AddLine(80, 45.6f, "График:");
            o.GetGraf(&buffer, "L,мм", "F,кН", 2, 1, 5, 51.3f, o.PageWidthMm - 5, 200);
            o.AddLine(15, 250, "Испытание провел:");
        } else {
            o.SetOrigin(0, 0, 3, 0, 20);
            o.GetGraf(&buffer, "", "", 2, 1, 0, 0, o.PageWidthMm, o.PageHeightMm - 1);
        }
        o.EndDoc();
    };
    QImage atOnce[2];
    for (int k : {0, 1}) {
        sheet(otchet, k);
        atOnce[k] = otchet.RenderPage(k);
    }
    // The second canvas makes both sheets before rendering either. ToLastPage shows sheet 1 first,
    // and each rendering must still equal the one drawn right after its sheet was made.
    C_Otchet last;
    last.resize(800, 600);
    last.CreateViewer();
    last.Font = otchet.Font;
    sheet(last, 0);
    sheet(last, 1);
    last.ToLastPage();
    EXPECT_EQ(last.ShownPage(), 1);
    EXPECT_EQ(last.RenderPage(1), atOnce[1]);
    EXPECT_EQ(last.RenderPage(0), atOnce[0]);
    // Both with their graphs, where there is no text.
    for (const QImage& page : atOnce)
        EXPECT_GT(NotWhite(page, QRect(60, 240, 600, 500)), 5000);
}

TEST_F(CotchetPrint, MixedOrientationsToPdfKeepSizesAndText) {
    REQUIRE_POPPLER();
    C_Buffer buffer;
    Record(ToFracture(Bilinear{}, 5000, {78.54, 50.0}), buffer);
    SampleDocument(otchet, buffer);
    Save(otchet.RenderPage(0), "cotchet_sample_page1.png");
    Save(otchet.RenderPage(1), "cotchet_sample_page2.png");
    const std::string pdf = (testsupport::TestOutputFolder() / "cotchet_sample.pdf").string();
    ASSERT_TRUE(otchet.WritePdf(Q(pdf)));

    const std::string info = PdfInfo(pdf, 1, 2);
    // A4 is 595 x 842 points, so the landscape sheet is the same size turned sideways.
    EXPECT_TRUE(Has(info, "Page    1 size:  595 x 842 pts (A4)")) << info;
    EXPECT_TRUE(Has(info, "Page    2 size:  842 x 595 pts (A4)")) << info;
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const char* text :
         {"Протокол испытания № 17", "На машине ИР-5", "Параметр", "Предел прочности σв, Н/мм²",
          "Относительное удлинение δ, %", "Заключение: соответствует",
          "Испытание провел:", "_________", "Иванов", "Лист 1 из 2"}) {
        EXPECT_TRUE(Has(pages[0], text)) << text << "\n" << pages[0];
    }
    EXPECT_TRUE(Has(pages[1], "Лист 2 из 2")) << pages[1];
    // A page pixel is 1/96 inch, 0.75 point, from the paper's corner: the
    // title at pixel 302, the landscape sheet number at 970.
    EXPECT_NEAR(PdfWordX(pdf, 1, "Протокол"), 302 * 0.75, 0.3);
    EXPECT_NEAR(PdfWordX(pdf, 2, "Лист"), 970 * 0.75, 0.3);

    // When pdftoppm is present, both pages are rasterised at 96 dpi next to the screen renderings
    // for comparison by eye; the result is not checked.
    if (const QString ppm = Tool("pdftoppm"); !ppm.isEmpty()) {
        const std::string stem = (testsupport::TestOutputFolder() / "cotchet_sample_pdf").string();
        QProcess::execute(ppm, {"-r", "96", "-f", "1", "-l", "2", "-png", Q(pdf), Q(stem)});
    }
}

TEST_F(CotchetPrint, MillionSampleGraphMakesASmallPdf) {
    C_Buffer buffer;
    Recording r = ToFracture(Bilinear{}, 1000000, {78.54, 50.0});
    AddForceNoise(r, 0.002 * MaxOf(r.force), 7);
    Record(r, buffer);
    OpenPage();
    otchet.GetGraf(&buffer, "L,мм", "F,кН", 2, 1, 5, 40, 184, 200);
    otchet.EndDoc();
    ASSERT_TRUE(otchet.WritePdf(Q(file)));
    // A million noisy points must give a PDF under one byte per recorded point.
    EXPECT_LT(std::filesystem::file_size(file), 1000000u);
}

// ----- the same pages on a screen of another resolution

TEST(CotchetScreen, PagesKeepTheirGeometryOnA120DpiScreen) {
    // The child process runs this same binary, so the test skips there to avoid launching itself
    // again.
    if (qEnvironmentVariableIsSet(kScreenDpiVariable)) GTEST_SKIP() << "already the child";
    testsupport::TempFolder folder;
    const std::string config = folder.File("screen.json");
    {
        QFile json(Q(config));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        // The offscreen platform reads this file and offers one 1920 x 1080 screen at a logical
        // 120 dpi.
        json.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920,
                       "height": 1080, "logicalDpi": 120}]})");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this Qt turns the screen's resolution into a pixel ratio and
    // still reports 96 dpi.
    env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
    env.insert(kScreenDpiVariable, "120");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child reruns the page, table and mixed-orientation PDF tests on the configured screen;
    // SetUp there asserts that the screen really reports 120 dpi.
    child.start(QCoreApplication::applicationFilePath(),
                {"-platform", Q("offscreen:configfile=" + config),
                 "--gtest_filter=CotchetPages.*:CotchetTable.*:CotchetPrint.Mixed*"});
    // The wait is capped at 300000 ms, five minutes.
    ASSERT_TRUE(child.waitForFinished(300000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output;
    // The exit code and both summary markers are checked, and the child's merged output is printed
    // on any failure.
    EXPECT_TRUE(Has(output, "[  PASSED  ]")) << output;
    EXPECT_FALSE(Has(output, "[  FAILED  ]")) << output;
}

}  // namespace
