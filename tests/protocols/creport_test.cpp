#include "protocols/creport.h"
#include "model/configini.h"

#include <QImage>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/cotchet.h"
#include "controls/symbolfont.h"
#include "model/cbuffer.h"
#include "model/configini.h"
#include "model/parametr.h"
#include "platform/formatfloat.h"
#include "protocols/verification.h"
#include "support/curves.h"
#include "support/poppler.h"
#include "support/station.h"
#include "support/test_output.h"

namespace {

using testsupport::Squeezed;
using testsupport::Station;
namespace curves = testsupport::curves;

TEST(VerificationFigures, RowsOfTheTable) {
    struct Case {
        float p;
        std::array<float, 3> readings;
        std::array<const char*, 9> row;
    };
    const std::vector<Case> cases = {
        // A run left at 0 is not a reading: neither in the mean nor the extremes.
        {10,
         {10.1f, 0, 10.3f},
         {"10.000", "10.100", "-", "10.300", "10.200", "2.000", "0.200", "2.000", "0.200"}},
        {10,
         {0, 10.2f, 10.4f},
         {"10.000", "-", "10.200", "10.400", "10.300", "3.000", "0.300", "2.000", "0.200"}},
        // Below the check point: positive relative, negative absolute error.
        {10,
         {9.8f, 9.8f, 9.8f},
         {"10.000", "9.800", "9.800", "9.800", "9.800", "2.000", "-0.200", "0.000", "0.000"}},
        // A check point of 0 has no relative figures.
        {0, {1, 1.5f, 0}, {"0.000", "1.000", "1.500", "-", "1.250", "-", "1.250", "-", "0.500"}},
        {5, {0, 0, 0}, {"5.000", "-", "-", "-", "-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        const auto row = verification::RowTexts(c.p, c.readings);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(row[static_cast<std::size_t>(k)], c.row[static_cast<std::size_t>(k)])
                << c.p << " " << c.readings[0] << "," << c.readings[1] << "," << c.readings[2]
                << " column " << k;
    }
}

// The station of the engine tests with a page canvas and the protocol maker
// handed in, as the console does it.
struct ProtocolStand {
    C_Otchet otchet;
    C_Report report{&otchet};
    Station s;
    ProtocolStand() {
        // The machine the heading names, as the station's settings keep it.
        TConfigINI ini(s.folder.path());
        ini.FileName = "Config";
        ini.WriteS("7", "Название машины", "ТХ4700-2Ж5");
        s.work.SetReport(&report);
        s.StartUp();
    }
    C_Parametr& Method() { return *s.work.Methods().Current(); }
    void Set(const char* name, const std::string& text) {
        C_Parametr& m = Method();
        ASSERT_TRUE(m.SetFromText(m.IndexOf(name), text)) << name;
    }
    // The protocol as the console's print command makes it, as a PDF.
    std::string Pdf(const std::string& name, int rowCount = -1) {
        report.SetRowCount(rowCount);
        report.ClearOtchet();
        report.MakeOtchet();
        const QString file =
            QString::fromStdString((testsupport::TestOutputFolder() / name).string());
        EXPECT_TRUE(otchet.WritePdf(file));
        return file.toStdString();
    }
};

// The text as laid out on the sheet: a caption and its value stay on one line.
std::string Text(const std::string& pdf, int first = 0, int last = 0) {
    QStringList args{"-layout"};
    if (first > 0) args << "-f" << QString::number(first) << "-l" << QString::number(last);
    return testsupport::PdfText(QString::fromStdString(pdf), args).value_or("");
}

// Width and height of a page in points, as pdfinfo says ("595 x 842").
std::pair<double, double> PageSize(const std::string& pdf, int page) {
    const std::string info =
        testsupport::Poppler("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page),
                                         QString::fromStdString(pdf)})
            .value_or("");
    const auto at = info.find("size:");
    if (at == std::string::npos) return {0, 0};
    const QStringList parts =
        QString::fromStdString(info.substr(at + 5, info.find(" pts", at) - at - 5)).split(u'x');
    if (parts.size() != 2) return {0, 0};
    return {parts[0].trimmed().toDouble(), parts[1].trimmed().toDouble()};
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(TestProtocol, ThreeSheetsWithEveryLineAsText) {
    ProtocolStand st;
    ASSERT_TRUE(st.s.console.SelectMethod(2, 0, 0));
    C_Parametr& m = st.Method();
    m.SetMaxText("sGO", "17");
    C_Config& config = st.s.work.Config();
    ASSERT_TRUE(config.SetFromText(config.IndexOf("sMNAME"), "УММ-100"));
    st.Set("sZK0", "соответствует ГОСТ");
    st.Set("sZK1", "образец без дефектов");
    st.Set("sNI", "Иванов И.И.");
    st.Set("sZL", "Петров П.П.");
    st.Set("sP001", "Ст3сп");
    const curves::Specimen specimen{78.5, 50.0};
    curves::Record(curves::SampleOf(curves::Bilinear{}, 0.14, 4000, specimen), st.s.work.Buffer());
    st.s.work.Buffer().AddPrintRect(0.0f, 1.0f, 40.0f, 0.0f, 2, 1);
    st.s.work.Buffer().AddPrintRect(2.0f, 7.0f, 40.0f, 20.0f, 2, 1);

    const std::string pdf = st.Pdf("test_protocol.pdf");
    ASSERT_EQ(st.otchet.PageCount(), 3);
    const std::string all = Text(pdf);
    if (all.empty()) GTEST_SKIP() << "poppler's tools are not installed";
    const std::string page1 = Squeezed(Text(pdf, 1, 1));
    const auto has = [&page1](const std::string& what) {
        return page1.find(Squeezed(what)) != std::string::npos;
    };
    EXPECT_TRUE(has("Протокол испытания № 17"));
    EXPECT_TRUE(has("На машине УММ-100"));
    EXPECT_TRUE(has("№ Параметр Данные"));
    EXPECT_TRUE(has("1 Нормативный документ ГОСТ 1497"));
    EXPECT_TRUE(has("2 Тип образца Цилиндрический"));
    // Every visible parameter of groups 0 to 3 but the two signatures, with
    // its symbols as the sheet shows them.
    int row = 3;
    for (int g = 0; g <= 3; ++g) {
        for (int i = 0; i < m.Count(); ++i) {
            if (!m.VisibleInGroup(i, g)) continue;
            const std::string& name = m.Record(i)->name;
            if (name == "sNI" || name == "sZL") continue;
            const std::string caption = draw::SymbolText(m.GetCaption(i)).toStdString();
            EXPECT_TRUE(has(std::to_string(row) + caption + m.ValueToText(i)))
                << row << " " << caption;
            ++row;
        }
    }
    EXPECT_TRUE(has("Предел прочности σв, Н/мм²"));
    EXPECT_TRUE(has("Заключение: соответствует ГОСТ образец без дефектов График:"));
    EXPECT_TRUE(has("Ворталинец: _________ Иванов И.И."));
    EXPECT_TRUE(has("Зав. Лабораторией: _________ Петров П.П."));
    EXPECT_TRUE(has("Лист 1 из 3"));
    EXPECT_NE(Squeezed(Text(pdf, 2, 2)).find("Лист2из3"), std::string::npos);
    EXPECT_NE(Squeezed(Text(pdf, 3, 3)).find("Лист3из3"), std::string::npos);
    // A4, portrait then landscape.
    for (int page : {1, 2, 3}) {
        const auto [w, h] = PageSize(pdf, page);
        EXPECT_NEAR(w, page == 1 ? 595.3 : 841.9, 1.0) << page;
        EXPECT_NEAR(h, page == 1 ? 841.9 : 595.3, 1.0) << page;
    }

    // Page 1 for a person to look at.
    testsupport::Poppler("pdftoppm",
                         {"-png", "-r", "80", "-f", "1", "-l", "1", QString::fromStdString(pdf),
                          QString::fromStdString(
                              (testsupport::TestOutputFolder() / "test_protocol_page").string())});
}

TEST(TestProtocol, RowCountMovesTheTableDown) {
    ProtocolStand st;
    ASSERT_TRUE(st.s.console.SelectMethod(2, 0, 0));
    // Automatic: the table starts on the third line (11.4 mm); a chosen row
    // count starts it a line lower (17.1 mm).
    struct Case {
        int rowCount;
        float topMm;
    };
    for (const Case c : {Case{-1, 11.4f}, Case{2, 17.1f}}) {
        st.report.SetRowCount(c.rowCount);
        st.report.MakeOtchet();
        EXPECT_FLOAT_EQ(st.otchet.TabY, c.topMm) << c.rowCount;
        const int expected = c.rowCount == -1 ? st.Method().CountShown() + 1 : c.rowCount + 3;
        EXPECT_EQ(static_cast<int>(st.otchet.TabRows), expected);
    }
}

TEST(TestProtocol, NoPrintWindowsOneSheetAndNoRoomNoGraph) {
    ProtocolStand st;
    ASSERT_TRUE(st.s.console.SelectMethod(0, 0, 0));
    st.report.SetRowCount(60);  // more rows than the sheet has room for
    const std::string pdf = st.Pdf("crowded_protocol.pdf", 60);
    EXPECT_EQ(st.otchet.PageCount(), 1);
    const std::string text = Squeezed(Text(pdf));
    if (text.empty()) GTEST_SKIP() << "poppler's tools are not installed";
    EXPECT_NE(text.find("Лист1из1"), std::string::npos);
}

// The graph and the window sheets take their channels from the method and the
// buffer as they stand: channels the buffer lacks give sheets without a curve.
TEST(TestProtocol, ChannelsOutsideTheBufferPrintWithoutACurve) {
    ProtocolStand st;
    ASSERT_TRUE(st.s.console.SelectMethod(2, 0, 0));
    const curves::Specimen specimen{78.5, 50.0};
    curves::Record(curves::SampleOf(curves::Bilinear{}, 0.14, 400, specimen), st.s.work.Buffer());
    C_Parametr& m = st.Method();
    *m.vals[static_cast<size_t>(m.IndexOf("fOX"))].intValue = 9;
    *m.vals[static_cast<size_t>(m.IndexOf("fOY"))].intValue = -2;
    st.s.work.Buffer().AddPrintRect(0.0f, 1.0f, 40.0f, 0.0f, 7, 1);
    st.s.work.Buffer().AddPrintRect(0.0f, 1.0f, 40.0f, 0.0f, 2, -1);
    st.Pdf("odd_channels_protocol.pdf");
    EXPECT_EQ(st.otchet.PageCount(), 3);
}

TEST(VerificationProtocol, TablesHeadingAndFigures) {
    ProtocolStand st;
    ASSERT_TRUE(st.s.console.SelectMethod(1, 0, 0));
    C_Parametr& m = st.Method();
    m.SetInt("iTO", 3);
    st.s.work.Channel(4).unit = "кН";
    m.SetInt("fPCOU", 2);
    m.SetFloat("fPS_1", 10);
    m.SetFloat("fKP1_0", 10.1f);
    m.SetFloat("fKP3_0", 10.3f);
    m.SetFloat("fPS_2", 0);
    m.SetFloat("fKP1_1", 0.5f);
    st.Set("sOBR3", "01.02.2026");

    std::string pdf = st.Pdf("verification_protocol.pdf");
    std::string text = Text(pdf);
    if (text.empty()) GTEST_SKIP() << "poppler's tools are not installed";
    const std::string flat = Squeezed(text);
    EXPECT_NE(flat.find("Протокол№____"), std::string::npos);
    EXPECT_NE(flat.find("поверкиизмерителясилыизгибногоустройства"), std::string::npos);
    EXPECT_NE(flat.find("испытательноймашиныТХ4700-2Ж5"), std::string::npos);
    // Headings wrap in their cells; their pieces carry the unit of channel 4.
    for (const char* piece : {"Прове-", "точка,кН", "прямомходе,кН", "абс.,кН", "отн.,%"})
        EXPECT_NE(flat.find(piece), std::string::npos) << piece;
    // The reference's date is printed with the other lines.
    EXPECT_NE(flat.find("Датаповеркиобразцовогосредства01.02.2026"), std::string::npos);
    for (const char* figure : {"10.200", "2.000", "0.200"})
        EXPECT_NE(text.find(figure), std::string::npos) << figure;
    EXPECT_EQ(Occurrences(flat, "Показаниямашины"), 1);
    EXPECT_EQ(Occurrences(flat, "обратномходе"), 0);
    EXPECT_NE(flat.find("Поверкупровел:_________"), std::string::npos);

    // One reverse reading brings the second table.
    m.SetFloat("fKO2_1", 0.4f);
    pdf = st.Pdf("verification_protocol_both.pdf");
    const std::string both = Squeezed(Text(pdf));
    EXPECT_EQ(Occurrences(both, "Показаниямашины"), 2);
    EXPECT_EQ(Occurrences(both, "обратномходе"), 1);
    EXPECT_EQ(st.otchet.PageCount(), 1);
}

// A sheet rendered as pdftoppm draws it.
QImage Rendered(const std::string& pdf, int page, const std::string& name) {
    const std::string stem = (testsupport::TestOutputFolder() / name).string();
    const auto done = testsupport::Poppler(
        "pdftoppm",
        {"-png", "-r", "96", "-singlefile", "-f", QString::number(page), "-l",
         QString::number(page), QString::fromStdString(pdf), QString::fromStdString(stem)});
    if (!done) return {};
    return QImage(QString::fromStdString(stem + ".png"));
}

// Somewhere a solid square of the colour, side pixels wide: a filled shape,
// not a smoothed edge of a line or a letter.
bool HasSquareOf(const QImage& image, QRgb colour, int side) {
    const auto is = [&](int x, int y) {
        return (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    };
    for (int y = 0; y + side <= image.height(); ++y) {
        for (int x = 0; x + side <= image.width(); ++x) {
            bool all = true;
            for (int dy = 0; dy < side && all; ++dy) {
                for (int dx = 0; dx < side && all; ++dx)
                    all = is(x + dx, y + dy);
            }
            if (all) return true;
        }
    }
    return false;
}

// A window's sheet shows exactly its range: a marked point outside it has
// neither its dot nor its label there (they used to pile up in a corner).
TEST(TestProtocol, AWindowSheetMarksOnlyThePointsInsideIt) {
    ProtocolStand st;
    ASSERT_TRUE(st.s.console.SelectMethod(2, 0, 0));
    const curves::Specimen specimen{78.5, 50.0};
    C_Buffer& buffer = st.s.work.Buffer();
    curves::Record(curves::SampleOf(curves::Bilinear{}, 0.14, 4000, specimen), buffer);
    st.Method().Calculate();
    ASSERT_GE(buffer.picPoints.size(), 4u);
    struct Window {
        float lowerX, upperX, lowerY, upperY;
    };
    // Beside the yield point, below its force; around the maximum and the break.
    const Window windows[] = {{0.2f, 0.6f, 0.0f, 20.0f}, {4.0f, 8.0f, 25.0f, 40.0f}};
    for (const Window& w : windows)
        buffer.AddPrintRect(w.lowerX, w.upperX, w.upperY, w.lowerY, 2, 1);

    const std::string pdf = st.Pdf("window_markers_protocol.pdf");
    ASSERT_EQ(st.otchet.PageCount(), 3);
    if (Text(pdf).empty()) GTEST_SKIP() << "poppler's tools are not installed";
    // The main graph marks every point.
    const std::string main = Squeezed(Text(pdf, 1, 1));
    for (const C_Buffer::SPicPoint& p : buffer.picPoints) {
        if (p.label.empty()) continue;
        EXPECT_NE(main.find(draw::SymbolText(p.label).toStdString()), std::string::npos) << p.label;
    }
    int inside = 0;
    int outside = 0;
    for (int k = 0; k < 2; ++k) {
        const Window& w = windows[k];
        const std::string sheet = Squeezed(Text(pdf, k + 2, k + 2));
        int shown = 0;
        for (const C_Buffer::SPicPoint& p : buffer.picPoints) {
            if (p.label.empty()) continue;
            const double x = buffer.GetValue(2, p.sampleIndex);
            const double y = buffer.GetValue(1, p.sampleIndex);
            const bool in = x >= w.lowerX && x <= w.upperX && y >= w.lowerY && y <= w.upperY;
            (in ? inside : outside) += 1;
            shown += in ? 1 : 0;
            const std::string label = draw::SymbolText(p.label).toStdString();
            EXPECT_EQ(sheet.find(label) != std::string::npos, in)
                << "sheet " << k + 2 << ", " << label << " at " << x << ", " << y;
        }
        // On the rendered sheet: a label box and a dot for each point inside, none else.
        const QImage image = Rendered(pdf, k + 2, "window_markers_sheet" + std::to_string(k + 2));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(HasSquareOf(image, qRgb(0x57, 0x57, 0x57), 4), shown > 0) << "sheet " << k + 2;
        EXPECT_EQ(HasSquareOf(image, qRgb(0x00, 0x80, 0x00), 4), shown > 0) << "sheet " << k + 2;
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

// The longest text a record's row can show: the longer of its limits for a
// number, the longest choice.
void SetLongest(C_Parametr& m, int i) {
    S_Val& r = m.vals[static_cast<std::size_t>(i)];
    if (r.type == C_Parametr::kFloat && r.floatValue != nullptr) {
        const std::string low = platform::FormatFloat(r.format, r.floatMin);
        const std::string high = platform::FormatFloat(r.format, r.floatMax);
        *r.floatValue = low.size() > high.size() ? r.floatMin : r.floatMax;
    } else if (r.type == C_Parametr::kInt && r.intValue != nullptr) {
        int longest = 0;
        for (int k = 1; k < C_Parametr::kMaxItems; ++k) {
            if (r.items[static_cast<std::size_t>(k)].size() >
                r.items[static_cast<std::size_t>(longest)].size())
                longest = k;
        }
        *r.intValue = r.items[0].empty() ? r.intMin : longest;
    }
}

// Words of a page with their left and right edges in points, as pdftotext
// -bbox lists them.
struct Word {
    double left = 0;
    double right = 0;
    double top = 0;
    std::string text;
};
std::vector<Word> Words(const std::string& pdf, int page) {
    const std::string html =
        testsupport::Poppler("pdftotext", {"-bbox", "-f", QString::number(page), "-l",
                                           QString::number(page), QString::fromStdString(pdf), "-"})
            .value_or("");
    std::vector<Word> words;
    const QString all = QString::fromStdString(html);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"[0-9.]+\">([^<]*)</word>"));
    for (auto it = word.globalMatch(all); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(1).toDouble(), m.captured(3).toDouble(),
                         m.captured(2).toDouble(), m.captured(4).toStdString()});
    }
    return words;
}

// Every row of every method, at its longest, keeps its words and its unit
// inside its own cell: a caption or value too wide is set smaller or on two
// lines of its row, never cut at the cell's border.
TEST(TestProtocol, EveryRowKeepsItsWordsInItsCell) {
    struct Choice {
        int method;
        int sampleTypes;
    };
    const Choice choices[] = {{2, 2}, {3, 4}, {4, 2}, {5, 4}, {6, 3}};
    bool checkedAny = false;
    for (const Choice& c : choices) {
        for (int type = 0; type < c.sampleTypes; ++type) {
            ProtocolStand st;
            if (!st.s.console.SelectMethod(c.method, type, 0)) continue;
            C_Parametr& m = st.Method();
            SCOPED_TRACE(m.GetValueText("sGO") + ", type " + std::to_string(type));
            struct Row {
                std::string caption;
                std::string value;
            };
            std::vector<Row> rows;
            rows.push_back({m.GetCaption("iTO"), m.GetItem("iTO", m.GetInt("iTO"))});
            for (int g = 0; g <= 3; ++g) {
                for (int i = 0; i < m.Count(); ++i) {
                    if (!m.VisibleInGroup(i, g)) continue;
                    const std::string& name = m.Record(i)->name;
                    if (name == "sNI" || name == "sZL") continue;
                    SetLongest(m, i);
                    rows.push_back({m.GetCaption(i), m.ValueToText(i)});
                }
            }
            const std::string pdf = st.Pdf("long_rows_protocol_" + std::to_string(c.method) + "_" +
                                           std::to_string(type) + ".pdf");
            const std::vector<Word> words = Words(pdf, 1);
            if (words.empty()) GTEST_SKIP() << "poppler's tools are not installed";
            checkedAny = true;
            // The table's column borders, in points from the page's left edge.
            const double toPt = 72.0 / 96.0;
            const double x0 = st.otchet.TabX * st.otchet.PxPerMm + st.otchet.MarginLeft;
            const double captionRight = (x0 + 132 * st.otchet.PxPerMm + 1) * toPt;
            const double valueLeft = (x0 + 132 * st.otchet.PxPerMm) * toPt;
            const double valueRight = (x0 + 183 * st.otchet.PxPerMm + 1) * toPt;
            const double tableBottom =
                (st.otchet.TabY * st.otchet.PxPerMm + st.otchet.MarginTop +
                 st.otchet.TabRows * (std::abs(st.otchet.Font.height) + 4) + 1) *
                toPt;
            std::string captions, values;
            for (const Word& w : words) {
                if (w.top > tableBottom) continue;
                if (w.left < valueLeft) {
                    EXPECT_LE(w.right, captionRight + 0.5) << w.text;
                    captions += w.text;
                } else {
                    EXPECT_LE(w.right, valueRight + 0.5) << w.text;
                    values += w.text;
                }
            }
            for (const Row& r : rows) {
                const std::string caption = Squeezed(draw::SymbolText(r.caption).toStdString());
                EXPECT_NE(captions.find(caption), std::string::npos) << caption;
                EXPECT_NE(values.find(Squeezed(r.value)), std::string::npos)
                    << caption << " = " << r.value;
            }
        }
    }
    EXPECT_TRUE(checkedAny);
}

TEST(TestProtocol, TheCanvasBelongsToTheWindow) {
    auto otchet = std::make_unique<C_Otchet>();
    {
        C_Report report(otchet.get());
        report.ClearOtchet();
    }
    // The report is gone; the canvas is whole and still works.
    otchet->CreatePage(1);
    EXPECT_EQ(otchet->PageCount(), 2);
}

}  // namespace
