#pragma once
#include "grade/exams/DSetIfPassExam.h"

namespace markvane {

// The failing detail of one student: "语文:45;数学: 0" (an empty grade as " 0"), and the number of
// failed subjects.
struct FailedGrades {
    int count = 0;
    QString detail;
};
FailedGrades FailedSubjects(const db::Dataset& row, const QList<CountedSubject>& subjects);

// "未及格学生名单": the students who failed at least one typed numeric subject.
class TDSetIfNoPassExamF : public TDSetIfExamListF {
    Q_OBJECT
public:
    explicit TDSetIfNoPassExamF(QWidget* owner = nullptr);
    void ListStudents(db::Dataset& dataset, int examId) override;
};

} // namespace markvane
