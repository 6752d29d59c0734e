/*
 * Enters one value per subject for a whole group of students at once, in the working copy of the
 * exam open in the workbench. The class builds on the global dialog of the same name and supplies
 * the grade side: a row for each subject that takes input, the choices for a row, the check of a
 * value and the writing. writeValues passes the pairs to WriteBatchGrades, reopens the workbench's
 * dataset so the grid shows the new values, and marks the exam as changed. It depends on the
 * workbench's current exam, dataset and temporary query.
 */
#include "grade/exams/LMultIpt.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/LExamMang.h"

#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>

namespace markvane {

namespace {

::TLMultIptF::Options gradeOptions(TLExamMangF* owner)
{
    ::TLMultIptF::Options o;
    // Taken once, when the dialog is built; without an owner there is no dataset, and writeValues
    // then returns false.
    o.rows = owner ? owner->CurDataSet : nullptr;
    o.headerIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    o.messageTitle = QStringLiteral("提示");
    o.captionWidth = 150;
    o.valueWidth = 450;
    o.captionColor = QColor(209, 223, 224);
    return o;
}

} // namespace

// Accepts an optional sign and ASCII digits, nothing else: "85" and "-3" pass, while "85.5", " 85"
// and an empty text fail.
bool IsWholeGrade(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    return whole.match(text).hasMatch();
}

// Runs one update per value, each covering all the students, in a single transaction: two subjects
// for thirty students make two statements that take effect together or not at all. With no values
// or no students it returns before a transaction is opened, which also avoids an empty IN list.
void WriteBatchGrades(db::Query& temp, const QString& workingCopy, const QList<BatchGradeValue>& values,
                      const QList<qlonglong>& studentIds)
{
    if (values.isEmpty() || studentIds.isEmpty())
        return;
    // The IDs are integers, so they can be joined into the statement as text: 3 and 7 give (3,7).
    // The grade itself is bound as a parameter and the names are quoted.
    QStringList ids;
    for (qlonglong id : studentIds)
        ids << QString::number(id);
    const QString list = QStringLiteral("(") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
    db::Connection* c = temp.connection();
    c->beginTransaction();
    try {
        for (const BatchGradeValue& v : values) {
            temp.close();
            temp.setSql(QStringLiteral("Update ") + db::quoteName(workingCopy) + QStringLiteral(" Set ") +
                        db::quoteName(v.column) + QStringLiteral("=:AValue Where ID in ") + list);
            temp.paramByName(QStringLiteral("AValue")).setValue(v.value);
            temp.execSQL();
        }
        c->commit();
    } catch (...) {
        // Undoes the updates already made for earlier subjects, then passes the error on for the
        // caller to show.
        c->rollback();
        throw;
    }
}

TLMultIptF::TLMultIptF(TLExamMangF* owner)
    : ::TLMultIptF(nullptr, nullptr, nullptr, owner, gradeOptions(owner)), owner_(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // These pointers are second names for widgets the base dialog has created. The qualified names
    // reach the base's members where this class has one of the same name: Button2 here is the
    // base's Button5, and the base's Button2 is SpeedButton2.
    Notebook1 = PageControl1;
    Label3 = Label5;
    SpeedButton1 = ::TLMultIptF::Button1;
    SpeedButton2 = ::TLMultIptF::Button2;
    SpeedButton3 = ::TLMultIptF::Button3;
    SpeedButton4 = ::TLMultIptF::Button4;
    Button2 = Button5;
    Button3 = ::TLMultIptF::Button6;
    Button6 = ::TLMultIptF::Button7;
    Button7 = Button8;
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    const std::pair<QPushButton*, const char*> names[] = {
        {SpeedButton1, "SpeedButton1"}, {SpeedButton2, "SpeedButton2"}, {SpeedButton3, "SpeedButton3"},
        {SpeedButton4, "SpeedButton4"}, {Button2, "Button2"},           {Button3, "Button3"},
        {Button6, "Button6"},           {Button7, "Button7"}};
    // The object names follow the names used in this class, so a lookup by name finds the same
    // widget as the pointer.
    for (const auto& [b, name] : names)
        b->setObjectName(QString::fromLatin1(name));
    SpeedButton2->setProperty("tag", 1);
    SpeedButton4->setProperty("tag", 1);
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        b->setFixedWidth(40);
    // The lists carry their titles in their column headers.
    ::TLMultIptF::Label3->hide();
    Label4->hide();
    ListView1->setColumns({QStringLiteral("可供录入的学生名单")}, {250});
    ListView2->setColumns({QStringLiteral("确定录入的学生名单")}, {250});
    for (ui::ListView* v : {ListView1, ListView2})
        v->reportView()->setHeaderHidden(false);
    DBGrid1->setIndicator(false);
    DBGrid1->setEnterMode(ui::DBGrid::EnterMode::None);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    resize(651, 437);
}

// Subjects with InputKind 1 get no row. The subject's kind goes along as text; refusal and
// writeValues treat a field of 0 as a whole-number grade.
void TLMultIptF::addValueRows()
{
    db::Query& subjects = LDmlF->LQySubjects;
    if (!subjects.active())
        return;
    for (subjects.first(); !subjects.eof(); subjects.next()) {
        if (subjects.fieldByName(QStringLiteral("InputKind")).asInteger() == 1)
            continue;
        AddValueRow(subjects.fieldByName(QStringLiteral("SubjectName_c")).asString(), SkipValue(),
                    QString::number(subjects.fieldByName(QStringLiteral("SubjectKind")).asInteger()));
    }
}

// A row outside the dataset gives an empty list. Any other row ends with an empty entry, which
// fillMenu turns into a separator, and SkipValue(). With codes A and B a kind 1 row gives A, B,
// empty, SkipValue(); other kinds get just the last two.
QStringList TLMultIptF::CodeChoices(int row)
{
    if (row < 0 || row >= ClientDataSet1.recordCount())
        return {};
    QStringList items;
    const int f3 = ClientDataSet1.fieldByName(QStringLiteral("F3")).index();
    if (ClientDataSet1.valueAt(row, f3).toString().toInt() == 1) {
        db::Query& codes = LDmlF->ADOQyCodes;
        // Closed before the parameter is set, so that open runs the query again with this code
        // type.
        codes.close();
        codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(QStringLiteral("考查成绩标准"));
        codes.open();
        for (codes.first(); !codes.eof(); codes.next())
            items << codes.fieldByName(QStringLiteral("CodeValue")).asString();
        codes.close();
    }
    return items << QString() << SkipValue();
}

void TLMultIptF::fillMenu(const QStringList& items)
{
    // The same menu serves every row, so the entries of the previous one have to go first.
    PopupMenu1->clear();
    for (const QString& s : items) {
        if (s.isEmpty())
            PopupMenu1->addSeparator();
        else
            PopupMenu1->addAction(s);
    }
}

void TLMultIptF::BuildValueMenu(int row) { fillMenu(CodeChoices(row)); }

// Waits until the menu closes. An empty result means it was dismissed, because empty items become
// separators, which cannot be chosen.
QString TLMultIptF::execChoiceMenu(const QStringList& items, const QPoint& at)
{
    fillMenu(items);
    QAction* chosen = PopupMenu1->exec(at);
    return chosen ? chosen->text() : QString();
}

// An empty result means the value is accepted. Only kind 0 is checked, so "85.5" is refused there
// but passes as text for kind 1. A field that is not a number also reads as 0 and is checked.
QString TLMultIptF::refusal(const ValuePair& p)
{
    if (p.field.toInt() == 0 && !IsWholeGrade(p.value))
        return QStringLiteral("你录入的成绩数据有误，请重新录入！");
    return {};
}

bool TLMultIptF::writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& ids)
{
    db::Dataset* data = rows();
    if (!owner_ || !data)
        return false;
    QList<BatchGradeValue> values;
    // The row's caption serves as the column name in the working copy. Kind 0 values are bound as
    // integers, the others as text.
    for (const ValuePair& p : pairs)
        values.push_back({p.caption, p.field.toInt() == 0 ? QVariant(p.value.toLongLong()) : QVariant(p.value)});
    try {
        WriteBatchGrades(*owner_->LQyTemp, WorkingCopyName(owner_->CurExam), values, ids);

        // The same statement again; a reopen takes the read-only marks from the table, so the grid's are kept.
        QStringList readOnly;
        // Names are collected before the close and looked up again after the reopen; one that is
        // no longer found is passed over.
        for (int i = 0; i < data->fieldCount(); ++i)
            if (data->field(i).readOnly())
                readOnly << data->field(i).fieldName();
        data->close();
        data->open();
        for (const QString& name : readOnly)
            if (db::Field* f = data->findField(name))
                f->setReadOnly(true);
        data->first();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return false;
    }
    // The grades are so far in the working copy only; the flag records them as unsaved changes on
    // the exam's tab.
    owner_->setChanged(owner_->CurExam.ID, 1);
    return true;
}

} // namespace markvane
