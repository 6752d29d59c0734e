/*
 * Exports chosen classes, with their parent units, students and the students' child rows, into a
 * password-sealed database file, and provides the dialog for it. The left list is filled from
 * XClassStru; an item carries its node record along when moved to the right list, and the record
 * is copied out when the export starts. exportData gathers password, classes and target path and
 * calls TransferOut, which has ExportTransferFile build a plain scratch database, compacts it and
 * then seals it to the target. Compaction comes before sealing because it opens the scratch file
 * without a password. Failures travel up as exceptions and become messages in exportData.
 */
#include "student/transfer/DDbOut.h"

#include "platform/ui/Application.h"
#include "student/shell/ListWindowParts.h"
#include "framework/backup/LCompactDB.h"
#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Extract.h"
#include "platform/db/Files.h"
#include "platform/db/Jet.h"
#include "platform/db/Protected.h"
#include "platform/text/Dates.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/transfer/TransferFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <QHash>
#include <QSet>

#include <optional>

namespace rolvane {

QString DefaultTransferFileName()
{
    return QStringLiteral("学籍OUT") + text::shortDate(ui::Clock::today()) + QStringLiteral(".mdb");
}

// Joins folder and name into one path that ends in .mdb whatever extension was typed: "D:\Out"
// with "a.txt" gives "D:/Out/a.mdb", and so does "a".
QString TransferTarget(const QString& folder, const QString& fileName)
{
    QString name = fileName;
    const QFileInfo fi(name);
    // suffix() is the part after the last dot, so the cut is its length plus one for the dot:
    // "a.b.txt" loses four characters and keeps "a.b".
    if (!fi.suffix().isEmpty())
        name.chop(fi.suffix().size() + 1);
    name += QStringLiteral(".mdb");
    // Either separator: folders are typed or chosen in the system's own form.
    QString dir = folder;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive root such as "D:/" already ends in a separator and must not get a second one.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}

// Fills `list` with the units of one CodeKind in UnitCode_c order. A `kind` other than 1 is read
// as 2. With no connection or no matching rows the list keeps its former items, because it is
// cleared only after rows were found.
void ListClasses(db::Connection* connection, ui::ListView* list, int kind)
{
    if (!connection || !list || !connection->connected())
        return;
    const QList<TRow> rows = ReadRows(*connection, QStringLiteral("Select * from XClassStru where CodeKind=%1 order by UnitCode_c")
                                                       .arg(kind == 1 ? 1 : 2));
    if (rows.isEmpty())
        return;
    list->clear();
    for (const TRow& r : rows) {
        // The record travels with the item between the lists; exportData reads it back by this
        // same type, so the two must agree.
        auto info = std::make_shared<TClassTreeNodeInfo>();
        info->ID = r.integer(QStringLiteral("ID"));
        info->UnitCode = r.text(QStringLiteral("UnitCode"));
        info->ParentCode = r.text(QStringLiteral("ParentCode"));
        info->CodeLevel = r.integer(QStringLiteral("CodeLevel"));
        info->CodeKind = r.integer(QStringLiteral("CodeKind"));
        info->OverDate = r.value(QStringLiteral("OverDate")).toDate();
        ui::ListItem it;
        it.caption = r.text(QStringLiteral("UnitCode_c"));
        it.imageIndex = 0;
        it.data = info;
        list->addItem(std::move(it));
    }
}

// Works out which units belong in the file, then describes the tables to copy as row filters and
// leaves the copying to extractDatabase. A chosen class needs its ancestors too, or the file would
// hold units whose ParentCode leads nowhere.
void ExportTransferFile(db::Connection& shared, const QString& file, const QList<TClassTreeNodeInfo>& classes, bool photos)
{
    const QList<TRow> units = ReadRows(shared, QStringLiteral("Select * from XClassStru"));
    // The map points into `units`, so that list must stay unchanged while the map is in use.
    QHash<QString, const TRow*> byCode;
    for (auto it = units.rbegin(); it != units.rend(); ++it) // the first row of a code wins, as a walk finds it
        byCode.insert(it->text(QStringLiteral("UnitCode")), &*it);
    QSet<QString> kept;
    for (const TClassTreeNodeInfo& cls : classes) {
        kept.insert(cls.UnitCode);
        if (cls.CodeLevel == 1)
            continue;
        QString parent = cls.ParentCode;
        // Climbs from the class to its level 1 unit, adding codes on the way. It also ends at a
        // parent code that has no row.
        for (;;) {
            const TRow* u = byCode.value(parent);
            if (!u)
                break;
            const QString code = u->text(QStringLiteral("UnitCode"));
            const QString up = u->text(QStringLiteral("ParentCode"));
            // Both codes are needed to stop. A kept unit may be the class just inserted, whose
            // ancestors are still to be walked; once the parent is kept as well, an earlier walk
            // has covered the rest. For two classes under one school, the second walk ends where
            // it joins the first. The test also ends the loop if parent codes form a circle.
            if (kept.contains(code) && kept.contains(up))
                break;
            kept.insert(code);
            if (u->integer(QStringLiteral("CodeLevel")) == 1)
                break;
            parent = up;
        }
    }
    db::KeptRows structure{QStringLiteral("XClassStru"), {}, {}, {}};
    QStringList ids;
    // Selection is by code but the filter is by ID, so when several rows share a kept code all of
    // them go into the file.
    for (const TRow& u : units)
        if (kept.contains(u.text(QStringLiteral("UnitCode")))) {
            // The name is taken before the list grows, so numbering starts at U0. Three kept units
            // give "ID In (:U0,:U1,:U2)" with the IDs bound as parameters.
            const QString p = QStringLiteral("U") + QString::number(ids.size());
            ids << QLatin1Char(':') + p;
            structure.params.insert(p, u.value(QStringLiteral("ID")));
        }
    structure.where = QStringLiteral("ID In (%1)").arg(ids.join(QLatin1Char(',')));

    // Only the rows that stay are copied, each table filtered by the ones written before it.
    QList<db::KeptRows> tables{structure,
                               {QStringLiteral("XStudentNoRole"), db::keptByKey(QStringLiteral("UnitID"), QStringLiteral("XClassStru")), {}, {}},
                               {QStringLiteral("XUnconvty"), db::keptByKey(QStringLiteral("ClassID"), QStringLiteral("XClassStru")), {}, {}},
                               {QStringLiteral("XStudents"), db::keptByKey(QStringLiteral("ClassID"), QStringLiteral("XClassStru")), {}, {}}};
    // XStudents must still be the last entry here; appending the child tables first would put the
    // Photo replacement on the wrong table.
    if (!photos)
        tables.last().values.insert(QStringLiteral("Photo"), QStringLiteral("''"));
    // These rows hang on StudentID, so they come after XStudents, whose copied rows decide which
    // of them stay.
    for (const char* t : {"XResume", "XFamilial", "XRemark", "XKaoQing", "XHealth"})
        tables.append({QString::fromLatin1(t), db::keptByKey(QStringLiteral("StudentID"), QStringLiteral("XStudents")), {}, {}});
    db::extractDatabase(shared, file, tables);
}

// Returns whether compaction succeeded, not whether the export did: a failed compaction still
// yields a sealed file, while other failures leave as exceptions. `compacting` may be empty;
// otherwise it gets true before compaction and false once sealing ends or throws.
bool TransferOut(db::Connection& shared, const QString& target, const QList<TClassTreeNodeInfo>& classes,
                 bool photos, const QString& password, const std::function<void(bool)>& compacting)
{
    // Checked first, so a refused target costs no export work.
    db::checkTarget(target);
    // Made of the rows that stay and sealed in the program's private folder; only the sealed file
    // reaches the target, in one rename.
    struct Scratch {
        QString file = db::privateTempFile(QStringLiteral("out"));
        // Runs on success and on exceptions alike, so the unsealed copy of the student data does
        // not stay on disk. The journal file beside it goes too.
        ~Scratch()
        {
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-journal"));
        }
    } scratch;
    ExportTransferFile(shared, scratch.file, classes, photos);
    // Pairs the two calls of `compacting` through its lifetime, so the notice is also taken down
    // when compaction or sealing throws. It is declared after `scratch` and therefore ends before
    // the scratch file is removed.
    struct Box {
        const std::function<void(bool)>& f;
        explicit Box(const std::function<void(bool)>& fn) : f(fn)
        {
            if (f)
                f(true);
        }
        ~Box()
        {
            if (f)
                f(false);
        }
    } box(compacting);
    const bool compacted = db::CompactDatabase(scratch.file, QString());
    db::removeStaleFiles(QFileInfo(target).absolutePath());
    db::sealFile(scratch.file, target, password);
    return compacted;
}

namespace {

ui::ListView* makeList(QWidget* parent, const char* name, const QString& caption)
{
    auto* v = new ui::ListView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setViewStyle(ui::ListView::ViewStyle::Report);
    v->setColumns({caption}, {200});
    v->setMultiSelect(true);
    v->setImages({QApplication::style()->standardIcon(QStyle::SP_DirIcon)});
    v->setDragEnabled(true);
    return v;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TDDbOutF::TDDbOutF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DDbOutF"));
    setWindowTitle(QStringLiteral("数据转出"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("数据转出后，你可以将转出数据上报或转入到其他学校。"), this);
    l->addWidget(Label1);

    auto* lists = new QHBoxLayout;
    ListView1 = makeList(this, "ListView1", QStringLiteral("学校当前在读班级"));
    ListView2 = makeList(this, "ListView2", QStringLiteral("要转出数据的班级"));
    BtnRight = button(this, "BtnRight", QStringLiteral(">"));
    BtnAllRight = button(this, "BtnAllRight", QStringLiteral(">>"));
    BtnLeft = button(this, "BtnLeft", QStringLiteral("<"));
    BtnAllLeft = button(this, "BtnAllLeft", QStringLiteral("<<"));
    auto* mid = new QVBoxLayout;
    mid->addStretch();
    for (QPushButton* b : {BtnRight, BtnAllRight, BtnLeft, BtnAllLeft})
        mid->addWidget(b);
    mid->addStretch();
    lists->addWidget(ListView1, 1);
    lists->addLayout(mid);
    lists->addWidget(ListView2, 1);
    l->addLayout(lists, 1);

    auto* panel = new QGroupBox(QStringLiteral(" 转出数据存放目录及文件："), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QVBoxLayout(panel);
    auto* row1 = new QHBoxLayout;
    DriveComboBox1 = new QComboBox(panel);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QFileInfo& d : QDir::drives())
        DriveComboBox1->addItem(QDir::toNativeSeparators(d.absoluteFilePath()));
    DirectoryListBox1 = new QLineEdit(panel);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    BtnFolder = new QToolButton(panel);
    BtnFolder->setObjectName(QStringLiteral("BtnFolder"));
    BtnFolder->setText(QStringLiteral("…"));
    row1->addWidget(DriveComboBox1);
    row1->addWidget(DirectoryListBox1, 1);
    row1->addWidget(BtnFolder);
    pl->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    Edit1 = new QLineEdit(DefaultTransferFileName(), panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox1 = new QCheckBox(QStringLiteral("转出学生照片"), panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    row2->addWidget(Edit1, 1);
    row2->addWidget(CheckBox1);
    pl->addLayout(row2);
    l->addWidget(panel);

    auto* bottom = new QHBoxLayout;
    BtnOut = button(this, "BtnOut", QStringLiteral("转出(&O)"));
    BtnCancel = button(this, "BtnCancel", QStringLiteral("取消(&C)"));
    BtnHelp = button(this, "BtnHelp", QStringLiteral("帮助(&H)"));
    BtnHelp->setEnabled(false); // there is no help to show
    bottom->addStretch();
    bottom->addWidget(BtnOut);
    bottom->addWidget(BtnCancel);
    bottom->addWidget(BtnHelp);
    l->addLayout(bottom);

    const QString out = LDmlF ? LDmlF->DBOutPath : QString();
    DirectoryListBox1->setText(QDir::toNativeSeparators(out));
    // The first three characters of a native path are its drive root, "D:\" for "D:\Out", which is
    // matched against the start of the combo entries.
    const QString drive = QDir::toNativeSeparators(QFileInfo(out).absoluteFilePath()).left(3);
    const int di = DriveComboBox1->findText(drive, Qt::MatchStartsWith);
    if (di >= 0)
        DriveComboBox1->setCurrentIndex(di);

    // The callback receives source and target, so one function serves both directions.
    ConnectListPicker(this, ListView1, ListView2, BtnRight, BtnLeft, BtnAllRight, BtnAllLeft,
                      [this](ui::ListView* source, ui::ListView* target) { MoveSelectedItems(source, target); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { updateOutButton(); });
    // activated fires on a user's choice and not on setCurrentIndex, so preselecting the drive
    // leaves the configured folder alone.
    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DirectoryListBox1->setText(DriveComboBox1->currentText()); });
    connect(BtnFolder, &QToolButton::clicked, this, [this] {
        const QString dir = ui::Prompter::current().chooseFolder(QStringLiteral("转出数据存放目录"), DirectoryListBox1->text());
        if (!dir.isEmpty())
            DirectoryListBox1->setText(QDir::toNativeSeparators(dir));
    });
    connect(BtnOut, &QPushButton::clicked, this, ui::guarded(this, &TDDbOutF::exportData));
    resize(600, 460);
    if (LDmlF)
        ListClasses(&LDmlF->ADOConnShared, ListView1, 1);
    // Sets the starting state: the right list is still empty, so the export button begins
    // disabled.
    updateOutButton();
}

void TDDbOutF::updateOutButton()
{
    BtnOut->setEnabled(ListView2->count() > 0 && !Edit1->text().isEmpty());
}

// Moves the selected rows to the end of `target` in their old order, then selects a neighbour in
// `source` so that repeated clicks keep moving items. It relies on the selected rows being in
// ascending order.
void TDDbOutF::MoveSelectedItems(ui::ListView* source, ui::ListView* target)
{
    const QList<int> rows = source->selectedRows();
    if (rows.isEmpty())
        return;
    std::vector<ui::ListItem> taken;
    // Taking from the bottom keeps the remaining row numbers valid. For rows 1 and 3, row 3 goes
    // first and row 1 has not shifted; the reversed loop below then adds them as 1, 3.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        taken.push_back(source->takeItem(rows.at(i)));
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        target->addItem(std::move(*it));
    if (source->count() > 0) {
        source->clearSelection();
        // The item that slid into the first gap is selected, or the last one if the gap was at the
        // end: taking rows 3 and 4 of five leaves three items, and min(3, 2) gives row 2.
        const int at = qMin(rows.first(), source->count() - 1);
        source->setSelected(at, true);
        source->setCurrentRow(at);
    }
    updateOutButton();
}

QString TDDbOutF::targetFile() const
{
    return TransferTarget(DirectoryListBox1->text(), Edit1->text());
}

// Runs the export from the dialog's current fields. A refusal or failure shows a message and
// leaves the dialog open with its choices for another try; success closes it.
void TDDbOutF::exportData()
{
    if (!LDmlF)
        return;
    QString password;
    // Ending here when no password is given means nothing has been read or written yet.
    if (!ShownTransferPassword(password))
        return;
    QList<TClassTreeNodeInfo> classes;
    for (int i = 0; i < ListView2->count(); ++i)
        if (const auto* info = ListView2->item(i).dataAs<TClassTreeNodeInfo>())
            classes << *info;
    // Held in an optional so the wait cursor can be dropped before a message box asks for a click.
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    bool compacted = false;
    try {
        // Lives inside the try block, so the notice window is gone before a handler shows its
        // message.
        std::optional<TLCompactDBF> box;
        compacted = TransferOut(LDmlF->ADOConnShared, targetFile(), classes, CheckBox1->isChecked(), password,
                                [&](bool on) {
                                    if (on) {
                                        box.emplace(this);
                                        box->showAndPaint();
                                    } else {
                                        box.reset();
                                    }
                                });
    } catch (const db::RefusedTarget& e) {
        wait.reset();
        ui::info(e.message(), QStringLiteral("提示"));
        return;
    } catch (const std::exception&) {
        wait.reset();
        ui::info(QStringLiteral("数据转出失败！请重试。"), QStringLiteral("提示"));
        return;
    }
    wait.reset();
    // The file is sealed either way; only its size suffers.
    if (!compacted)
        ui::info(QStringLiteral("未能成功压缩数据！"), QStringLiteral("提示"));
    ui::info(QStringLiteral("已成功转出用户数据！"), QStringLiteral("提示"));
    accept();
}

} // namespace rolvane
