/*
 * Supplies pick lists and options to three batch input wizards that work on the active grid of a
 * card editor. Each constructor passes cardOptions a function that turns a column caption into
 * choices, then finish names and sizes the window. The record-card wizard looks captions up in the
 * dictionary of one table, the other two by code type. Both lookups borrow queries kept on LDmlF
 * and leave them closed or reopened as before.
 */
#include "student/records/DKpglPL.h"

#include "framework/helpers/DataDict.h"
#include "framework/startup/LDml.h"
#include "framework/batch/ValueTable.h"
#include "platform/db/Query.h"
#include "student/records/CardFrame.h"

#include <QApplication>
#include <QStyle>

namespace rolvane {

QStringList CardDictChoices(const QString& table, const QString& caption)
{
    // The dictionary query is shared with the registry: it is left on the table it was open on.
    db::Query& dict = LDmlF->LQyDataDict_TblInfo;
    const bool wasOpen = dict.active();
    // Read before OpenDataDict changes the parameter, so the earlier table can be opened again
    // below.
    const QString before = dict.paramByName(QStringLiteral("ATableName")).value().toString();
    OpenDataDict(dict, table);
    QStringList out = CodeValuesForCaption(&LDmlF->ADOConnShared, dict, caption);
    dict.close();
    if (wasOpen)
        OpenDataDict(dict, before);
    // Without codes the list holds the skip entry alone, whereas CardCaptionChoices adds the blank
    // entry in either case.
    if (!out.isEmpty())
        out << QString();
    return out << wizard::skipValue();
}

QStringList CardCaptionChoices(const QString& caption)
{
    db::Query& q = LDmlF->ADOQyCodes;
    q.close();
    q.paramByName(QStringLiteral("ACodeTypeName")).setValue(caption);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("CodeValue")).asString();
    q.close();
    return out << QString() << wizard::skipValue();
}

namespace {

TLMultIptF::Options cardOptions(std::function<QStringList(const QString&)> choices)
{
    TLMultIptF::Options o;
    o.nameField = QStringLiteral("StuName");
    o.choices = std::move(choices);
    o.int32 = true;
    o.reselect = true;
    o.headerIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    o.messageTitle = QStringLiteral("提示");
    o.captionWidth = 150;
    o.valueWidth = 450;
    o.captionColor = CardReadOnlyColor();
    return o;
}

void finish(TLMultIptF& w, const char* name)
{
    w.setObjectName(QString::fromLatin1(name));
    w.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    w.resize(652, 434);
}

} // namespace

// The table name is captured by value, so this wizard keeps looking in the table that was current
// when it was made.
TDKpglPLF::TDKpglPLF(TCardFrameF* editor)
    : TLMultIptF(editor->activeGrid(), nullptr, &LDmlF->ADOConnShared, editor,
                 cardOptions([table = editor->tableName()](const QString& caption) {
                     return CardDictChoices(table, caption);
                 }))
{
    finish(*this, "DKpglPLF");
}

TDJKGLPLF::TDJKGLPLF(TCardFrameF* editor)
    : TLMultIptF(editor->activeGrid(), nullptr, &LDmlF->ADOConnShared, editor, cardOptions(&CardCaptionChoices))
{
    finish(*this, "DJKGLPLF");
}

TDBMDJPLF::TDBMDJPLF(TCardFrameF* editor)
    : TLMultIptF(editor->activeGrid(), nullptr, &LDmlF->ADOConnShared, editor, cardOptions(&CardCaptionChoices))
{
    finish(*this, "DBMDJPLF");
}

} // namespace rolvane
