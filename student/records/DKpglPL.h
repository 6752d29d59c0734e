#pragma once
#include "framework/batch/LMultIpt.h"

namespace rolvane {

class TCardFrameF;

// The batch input wizards of the record-card, health and sign-up editors: the registry's wizard
// over the editor's own rows (one entry per row, named by StuName), numbers within 32 bits.
// The record cards' pick lists come through the data dictionary of the editor's current table,
// the others' from the code type named by the column caption.
class TDKpglPLF : public TLMultIptF {
    Q_OBJECT
public:
    explicit TDKpglPLF(TCardFrameF* editor);
};

class TDJKGLPLF : public TLMultIptF {
    Q_OBJECT
public:
    explicit TDJKGLPLF(TCardFrameF* editor);
};

class TDBMDJPLF : public TLMultIptF {
    Q_OBJECT
public:
    explicit TDBMDJPLF(TCardFrameF* editor);
};

// The pick list of a caption: the codes of the dictionary row of `table` captioned so (with a
// separator after them), then "[此列不录入]".
QStringList CardDictChoices(const QString& table, const QString& caption);
// The codes of the code type named `caption`, a separator, then "[此列不录入]".
QStringList CardCaptionChoices(const QString& caption);

} // namespace rolvane
