/*
 * Supplies small utilities for the exam windows: text padding, free numbered captions, bulk check
 * marks, a report layout setter, and two loaders that turn rows of CSubjects and CExam into list,
 * grid and combo entries. The functions share no state; each works on the widgets and connection
 * passed in. Both loaders leave their targets untouched when the connection is closed or the query
 * has no rows, so earlier entries stay visible.
 */
#include "grade/exams/GradeHelpers.h"

#include "framework/Helpers.h"
#include "framework/LRepGrid.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"

#include <QComboBox>
#include <memory>

namespace markvane {

QString PadText(const QString& text, QChar pad, int length, int flag)
{
    // Without the leading :: the name could resolve to this very function, since the bool would
    // promote to int, and it would call itself without end.
    return ::PadText(text, pad, length, flag == 0);
}

QString UniqueCaption(const QString& base, const ui::ListView* list)
{
    // The lowest free number wins: with base "A" and captions A1 and A3 in the list, the result is
    // A2. Without a list it is A1.
    for (int n = 1;; ++n) {
        const QString caption = base + QString::number(n);
        if (!list || !ListViewHasCaption(caption, list))
            return caption;
    }
}

void SetListChecks(ui::ListView* list, int mode)
{
    if (!list || mode < 0 || mode > 2)
        return;
    for (int i = 0; i < list->count(); ++i) {
        ui::ListItem& it = list->item(i);
        it.checked = mode == 0 ? true : mode == 1 ? false : !it.checked;
        list->itemChanged(i);
    }
}

void SetReportLayout(TLRepGridF& generator, int value) { generator.ReportLayout = value; }

void FillExamFieldList(db::Connection* connection, ui::DBGrid* grid, ui::ListView* list, int inputKind,
                       int subjectKind, int examId)
{
    if (!connection || !list || !connection->connected())
        return;
    db::Query q(connection);
    // A kind of -1 means no filter on that column. With examId 7, subjectKind 2 and inputKind 0
    // the condition becomes ExamId=7 and SubjectKind=2 And (InputKind <> 1).
    QString sql = subjectKind == -1
        ? QStringLiteral("Select * From CSubjects Where ExamID=") + QString::number(examId)
        : QStringLiteral("Select * From CSubjects Where ExamId=") + QString::number(examId)
            + QStringLiteral(" and SubjectKind=") + QString::number(subjectKind);
    if (inputKind != -1)
        sql += QStringLiteral(" And (InputKind <> 1)");
    q.setSql(sql + QStringLiteral(" Order By SubjectIndex"));
    q.open();
    if (q.isEmpty())
        return;

    list->clear();
    // The item keeps the database field name in data, because the fixed entries show a caption
    // that differs from it.
    auto add = [&](const QString& caption, const QString& type, const QString& fieldName) {
        ui::ListItem it;
        it.caption = caption;
        it.subItems = {type};
        it.data = std::make_shared<QString>(fieldName);
        list->addItem(std::move(it));
        if (grid) {
            ui::GridColumn c;
            c.fieldName = fieldName;
            c.title = caption;
            grid->addColumn(c);
        }
    };
    add(QStringLiteral("学号"), QStringLiteral("文本"), QStringLiteral("StudentNo"));
    add(QStringLiteral("姓名"), QStringLiteral("文本"), QStringLiteral("Name"));
    add(QStringLiteral("考号"), QStringLiteral("文本"), QStringLiteral("ExamNumber"));
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.fieldByName(QStringLiteral("SubjectName_c")).asString();
        add(name, q.fieldByName(QStringLiteral("SubjectDataType")).asString(), name);
    }
    list->setCurrentRow(0);
    list->setSelected(0, true);
}

void FillExamList(db::Connection* connection, QComboBox* combo, QStringList& ids, QStringList& tableNames)
{
    if (!connection || !combo || !connection->connected())
        return;
    db::Query q(connection);
    q.setSql(QStringLiteral("Select * From CExam Order By ID"));
    q.open();
    if (q.isEmpty())
        return;
    combo->clear();
    tableNames.clear();
    for (q.first(); !q.eof(); q.next()) {
        combo->addItem(q.fieldByName(QStringLiteral("ExamName")).asString());
        ids << QString::number(q.fieldByName(QStringLiteral("ID")).asInteger());
        tableNames << q.fieldByName(QStringLiteral("GradeTableName")).asString();
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

} // namespace markvane
