#pragma once
#include "framework/totals/NewTotalBase.h"

#include <QList>

namespace rolvane {

// "构建统计": the choice among the seven statistics of the centre; SelectedKind is the row chosen.
class TLNewTolalF : public fw::TNewTotalBase {
    Q_OBJECT
public:
    explicit TLNewTolalF(QWidget* owner = nullptr);

    // Kinds whose window is not built yet stay listed but cannot be chosen.
    void setKindAvailable(int kind, bool on);

protected:
    bool kindAvailable(int kind) const override;

private:
    QList<bool> available_;
};

} // namespace rolvane
