// Names and places of the save and open panels. The drive boxes and
// directory trees of a Windows station become places (the station's
// "SaveTest", the home folder, mounted media) and folder trees of the file
// system, sized for a finger.

#include "console/file_places.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <initializer_list>

#include "console/look.h"
#include "platform/programfolder.h"

namespace console {

// Rules are checked in order, and the first one broken gives the message, so ".a/b" reports the
// "/" and not the leading dot. Bytes are compared as unsigned, so UTF-8 Cyrillic bytes (0x80 and
// up) are not taken for control characters. An empty name passes every check.
std::string RefusedFileName(const std::string& name) {
    for (const unsigned char c : name) {
        // NUL would cut the name short, a tab or line feed hides in it.
        if (c < 0x20 || c == 0x7f)
            return "ИМЯ ФАЙЛА НЕ МОЖЕТ СОДЕРЖАТЬ УПРАВЛЯЮЩИЕ СИМВОЛЫ (ТАБУЛЯЦИЯ, ПЕРЕВОД СТРОКИ)";
    }
    if (name.find('/') != std::string::npos) return "ИМЯ ФАЙЛА НЕ МОЖЕТ СОДЕРЖАТЬ \"/\"";
    // Media written for the Windows station refuse these.
    if (name.find_first_of("\\:*?\"<>|") != std::string::npos)
        return "ИМЯ ФАЙЛА НЕ МОЖЕТ СОДЕРЖАТЬ СИМВОЛЫ \\ : * ? \" < > |";
    if (!name.empty() && name.front() == '.') return "ИМЯ ФАЙЛА НЕ МОЖЕТ НАЧИНАТЬСЯ С ТОЧКИ";
    // Length counts bytes, not letters: the limit is 246, so 247 bytes is refused, and a name of
    // two-byte Cyrillic letters may have at most 123 letters.
    if (name.size() > kMaxFileNameBytes)
        return "ИМЯ ФАЙЛА СЛИШКОМ ДЛИННОЕ: " + std::to_string(name.size()) + " БАЙТ, НЕ БОЛЕЕ " +
               std::to_string(kMaxFileNameBytes);
    return {};
}

// The order of the list is the order of candidates. An empty folder, such as an empty home path,
// is skipped before `exists` is asked about it.
std::vector<FilePlace> FilePlaces(const std::string& programFolder, const std::string& home,
                                  bool (*exists)(const std::string& folder)) {
    const FilePlace candidates[] = {
        {"Испытания станции", platform::JoinPath(programFolder, "SaveTest")},
        {"Домашняя папка", home},
        {"Съёмные носители (/media)", "/media"},
        {"Подключённые диски (/mnt)", "/mnt"},
    };
    std::vector<FilePlace> places;
    for (const FilePlace& p : candidates) {
        if (!p.folder.empty() && exists(p.folder)) places.push_back(p);
    }
    return places;
}

std::string JournalProgram(const std::string& programFolder) {
    return platform::JoinPath(programFolder, "Mirandex");
}

}  // namespace console

namespace console::filepanel {

namespace {

// Check boxes and scroll bars a finger can hit.
class TouchStyle final : public QProxyStyle {
public:
    // Check box indicators become 28 pixels and scroll bars 30; every other metric comes from the
    // base style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
                return 28;
            case PM_ScrollBarExtent:
                return 30;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// Rows a finger can hit.
class TouchRows final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Rows keep their natural width and get a height of at least 44 pixels.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        return {hint.width(), std::max(hint.height(), 44)};
    }
};

}  // namespace

QFont TouchFont(const QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(kTextPixels);
    return f;
}

// The style is parented to the view so it is deleted with it, because setStyle does not take
// ownership.
void TouchSized(QAbstractItemView* view) {
    view->setFont(TouchFont(view));
    auto* style = new TouchStyle;
    style->setParent(view);
    // A widget's style does not pass to its children.
    for (QWidget* w : std::initializer_list<QWidget*>{view, view->verticalScrollBar(),
                                                      view->horizontalScrollBar()})
        w->setStyle(style);
    view->setItemDelegate(new TouchRows(view));
}

QComboBox* PlaceBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setFont(TouchFont(box));
    box->setMinimumHeight(44);
    return box;
}

// The box is cleared and refilled on each call, with home taken from QDir::homePath, and the first
// place is selected.
void FillPlaces(QComboBox* box, const std::string& programFolder) {
    const auto exists = [](const std::string& folder) {
        return QFileInfo(QString::fromStdString(folder)).isDir();
    };
    box->clear();
    for (const FilePlace& p : FilePlaces(programFolder, QDir::homePath().toStdString(), exists))
        box->addItem(QString::fromStdString(p.caption), QString::fromStdString(p.folder));
    box->setCurrentIndex(0);
}

QTreeView* FolderTree(QWidget* parent, const char* name, QFileSystemModel* model) {
    auto* tree = new QTreeView(parent);
    tree->setObjectName(name);
    tree->setModel(model);
    // Only column 0, the name, stays; size, type and date are hidden.
    for (int c = 1; c < model->columnCount(); ++c)
        tree->hideColumn(c);
    tree->setHeaderHidden(true);
    tree->setIndentation(30);
    // A tap opens or closes a folder: a double tap is hard on a touch screen.
    tree->setExpandsOnDoubleClick(false);
    QObject::connect(tree, &QTreeView::clicked, tree,
                     [tree](const QModelIndex& i) { tree->setExpanded(i, !tree->isExpanded(i)); });
    TouchSized(tree);
    return tree;
}

QFileSystemModel* FolderModel(QObject* parent) {
    auto* m = new QFileSystemModel(parent);
    // Only directories are listed, without "." and "..". Read-only stops the tree from renaming or
    // deleting anything.
    m->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m->setReadOnly(true);
    return m;
}

QLabel* FieldLabel(QWidget* parent, const char* text) {
    QLabel* l = MakeLabel(parent, "", text, kTextPixels);
    l->setMinimumWidth(70);
    return l;
}

QLineEdit* Field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFont(TouchFont(e));
    e->setMinimumHeight(44);
    return e;
}

// The tree's model must be a QFileSystemModel, as FolderModel makes. When the folder is missing
// the current index is invalid, so nothing is selected and the tree shows the place's root.
void ShowFolder(QTreeView* tree, const QString& place, const QString& folder) {
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    model->setRootPath(place);
    tree->setRootIndex(model->index(place));
    const QModelIndex at = QFileInfo(folder).isDir() ? model->index(folder) : QModelIndex();
    tree->setCurrentIndex(at);
    if (at.isValid()) {
        tree->expand(at);
        tree->scrollTo(at);
    }
}

}  // namespace console::filepanel
