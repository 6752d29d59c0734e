#pragma once
#include "grade/transfer/LDataOut.h"

namespace markvane {

// Writes one registration book's candidates of chosen units into a registration transfer file.
class TLSignDataOutF : public TLDataOutF {
    Q_OBJECT
public:
    explicit TLSignDataOutF(QWidget* parent = nullptr);
};

} // namespace markvane
