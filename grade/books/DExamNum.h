#pragma once
#include "grade/exams/LExamNum.h"

namespace markvane {

class TDSignMangF;

// Numbers the candidates of the registration book open in the registration workbench.
class TDExamNumF : public ExamNumWizard {
    Q_OBJECT
public:
    explicit TDExamNumF(TDSignMangF* owner);
    ~TDExamNumF() override;

protected:
    void fillExams() override;
    NumberTarget target() const override;

private:
    TDSignMangF* owner_;
};

} // namespace markvane
