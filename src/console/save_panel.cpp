// The save panel: where a test or its export goes, and under what name.

#include "console/save_panel.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "console/file_places.h"
#include "console/look.h"
#include "controls/megabutton.h"
#include "platform/programfolder.h"
#include "station/station_files.h"

namespace console {

using namespace filepanel;

SavePanel::SavePanel(station::TestFiles& files, QWidget* parent)
    : QFrame(parent), testFiles_(files) {
    StyleFloatingPanel(this, "DIALOG_SAVE", "Сохранить результат испытания", 780, 640);
    // The cast relies on StyleFloatingPanel having given the panel a QVBoxLayout; the widgets
    // below are appended under what it already holds.
    auto* column = static_cast<QVBoxLayout*>(layout());
    DriveComboBox1 = PlaceBox(this, "DriveComboBox1");
    column->addWidget(DriveComboBox1);
    folders_ = FolderModel(this);
    CDirectoryOutline1 = FolderTree(this, "CDirectoryOutline1", folders_);
    column->addWidget(CDirectoryOutline1, 1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(FieldLabel(this, "Файл:"));
    Edit4 = Field(this, "Edit4");
    Edit4->setText(QString::fromUtf8("Испытание"));
    nameRow->addWidget(Edit4, 1);
    column->addLayout(nameRow);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(FieldLabel(this, "Путь:"));
    Edit5 = Field(this, "Edit5");
    // Only RefreshPath writes Edit5, from folder_ and the name in Edit4.
    Edit5->setReadOnly(true);
    pathRow->addWidget(Edit5, 1);
    column->addLayout(pathRow);
    SaveWarning = MakeLabel(this, "SaveWarning", "", kTextPixels);
    // A reason longer than the panel is wide goes on a second line.
    SaveWarning->setWordWrap(true);
    QPalette warn = SaveWarning->palette();
    warn.setColor(QPalette::WindowText, QColor(255, 120, 120));
    SaveWarning->setPalette(warn);
    column->addWidget(SaveWarning);

    auto* buttons = new QHBoxLayout;
    SAVE_DIALOG = MakeButton(this, "SAVE_DIALOG", "СОХРАНИТЬ", ButtonKind::Push, 200, 60);
    SAVE_DIALOG_EXP =
        MakeButton(this, "SAVE_DIALOG_EXP", "ЭКСПОРТИРОВАТЬ ГРАФИК", ButtonKind::Push, 300, 60);
    CANCEL_DIALOG = MakeButton(this, "CANCEL_DIALOG", "ОТМЕНА", ButtonKind::Push, 160, 60);
    for (TMegaButton* b : {SAVE_DIALOG, SAVE_DIALOG_EXP, CANCEL_DIALOG})
        buttons->addWidget(b);
    column->addLayout(buttons);

    // activated comes only from the operator's choice, not from FillPlaces filling the box; the
    // chosen place is both the tree's root and the folder shown.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int i) {
        const QString place = DriveComboBox1->itemData(i).toString();
        ShowFolder(CDirectoryOutline1, place, place);
        SetFolder(place.toStdString());
    });
    connect(CDirectoryOutline1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& at) {
                // An invalid index leaves folder_ unchanged.
                if (at.isValid()) SetFolder(folders_->filePath(at).toStdString());
            });
    connect(Edit4, &QLineEdit::textChanged, this, [this] { RefreshPath(); });
    new TapIntoField(Edit4, [this] { emit keyboardRequested(); });
    // ENTER, on either keyboard, saves as СОХРАНИТЬ does.
    connect(Edit4, &QLineEdit::returnPressed, this, [this] { SAVE_DIALOG->OnClick(SAVE_DIALOG); });
    SAVE_DIALOG->OnClick = [this](TMegaButton*) {
        if (!TakeName()) return;
        // Both buttons save the same path and name; the last argument alone says whether this is
        // the export.
        testFiles_.Save(Edit5->text().toStdString(), Edit4->text().toStdString(), false);
    };
    SAVE_DIALOG_EXP->OnClick = [this](TMegaButton*) {
        if (!TakeName()) return;
        testFiles_.Save(Edit5->text().toStdString(), Edit4->text().toStdString(), true);
    };
    CANCEL_DIALOG->OnClick = [this](TMegaButton*) {
        hide();
        emit cancelled();
    };
}

void SavePanel::SetName(const std::string& name) {
    Edit4->setText(QString::fromStdString(name));
}

void SavePanel::ShowPlaces(const std::string& programFolder, const std::string& root,
                           const std::string& folder) {
    // The last warning is cleared, so a reopened panel shows none until a save is tried again.
    SaveWarning->clear();
    FillPlaces(DriveComboBox1, programFolder);
    ShowFolder(CDirectoryOutline1, QString::fromStdString(root), QString::fromStdString(folder));
    SetFolder(folder);
}

void SavePanel::SetFolder(const std::string& folder) {
    folder_ = folder;
    RefreshPath();
}

void SavePanel::RefreshPath() {
    // Edit5 follows each keystroke in Edit4 through textChanged and each folder change through
    // SetFolder.
    Edit5->setText(
        QString::fromStdString(platform::JoinPath(folder_, Edit4->text().toStdString())));
}

// The folder is checked first; an empty name becomes DefaultName (SetName refreshes the path
// through textChanged), then RefusedFileName returns a reason or an empty string.
bool SavePanel::TakeName() {
    if (folder_.empty()) {
        SaveWarning->setText(QString::fromUtf8("ПАПКА НЕ ВЫБРАНА"));
        return false;
    }
    if (Edit4->text().isEmpty()) SetName(testFiles_.DefaultName());
    const std::string refused = RefusedFileName(Edit4->text().toStdString());
    // The warning is set either way, so an accepted name also clears an earlier reason.
    SaveWarning->setText(QString::fromStdString(refused));
    if (!refused.empty()) return false;
    RefreshPath();
    return true;
}

}  // namespace console
