/*
 * Lists the students with at least one failed subject, with the number of failures and a text
 * naming them. The constructor lays out the result table and the grid columns; ListStudents then
 * reads the pass points, lets listRows walk the students and appends those for whom FailedSubjects
 * counts more than 0.
 */
#include "grade/exams/DSetIfNoPassExam.h"

#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBGrid.h"

namespace markvane {

namespace {
const QString CountField = QStringLiteral("未及格科目数");
const QString DetailField = QStringLiteral("未及格科目明细");
}

FailedGrades FailedSubjects(const db::Dataset& row, const QList<CountedSubject>& subjects)
{
    FailedGrades out;
    for (const CountedSubject& s : subjects) {
        const db::Field& f = row.fieldByName(s.name);
        const QString text = f.asString();
        // An empty grade counts as failed whatever the pass point is, so it is caught before
        // GradePasses. Other grades are judged rounded but written as stored: against 60, 59.5
        // rounds to 60 and is left out, while 58.5 rounds to 58 and is listed.
        if (text.isEmpty()) {
            out.detail += s.name + QStringLiteral(": 0;");
            ++out.count;
        } else if (!GradePasses(f, s.passPoint)) {
            out.detail += s.name + QStringLiteral(":") + text + QStringLiteral(";");
            ++out.count;
        }
    }
    if (out.detail.endsWith(QLatin1Char(';')))
        out.detail.chop(1);
    return out;
}

TDSetIfNoPassExamF::TDSetIfNoPassExamF(QWidget* owner) : TDSetIfExamListF("DSetIfNoPassExamF", owner)
{
    addTextFields(ClientDataSet1);
    ClientDataSet1.addFieldDef(CountField, db::FieldType::Integer);
    ClientDataSet1.addFieldDef(DetailField, db::FieldType::String, 256);
    ClientDataSet1.createDataset();
    showColumns({plainColumn(CountField, 60), plainColumn(DetailField, 624)});
}

void TDSetIfNoPassExamF::ListStudents(db::Dataset& dataset, int examId)
{
    QList<CountedSubject> counted;
    readCounted(examId, counted);
    for (const CountedSubject& s : counted)
        dataset.fieldByName(s.name); // a subject whose column is gone stops before any row
    listRows(
        dataset,
        [&] {
            // listRows has already moved dataset to the student being judged.
            const FailedGrades failed = FailedSubjects(dataset, counted);
            if (failed.count == 0)
                return;
            ClientDataSet1.append();
            // A key column that dataset lacks stays empty in the result instead of stopping the
            // list.
            for (const char* n : {"Name", "StudentNo", "ExamNumber"})
                if (const db::Field* from = dataset.findField(QLatin1String(n)))
                    ClientDataSet1.fieldByName(QLatin1String(n)).setValue(from->value());
            ClientDataSet1.fieldByName(CountField).setAsInteger(failed.count);
            ClientDataSet1.fieldByName(DetailField).setAsString(failed.detail);
            ClientDataSet1.post();
        },
        QStringLiteral("] 个学生有未及格科目。"));
}

} // namespace markvane
