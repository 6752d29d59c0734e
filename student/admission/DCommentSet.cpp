/*
 * Fits the general batch entry wizard to the admission list by giving it options and its own way
 * of writing. The options make the wizard ask for the choices of a column by caption, answered
 * from the code table through a separate query. When values are to be written, writeValues points
 * the list's query at the chosen students, edits them one by one and puts the former statement
 * back.
 */
#include "student/admission/DCommentSet.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

namespace rolvane {

QStringList AdmissionCodeChoices(db::Query& codes, const QString& caption)
{
    // The statement of codes must already hold the parameter ACodeTypeName. The query is closed
    // first so that open runs with the new value, and it is left closed for the next caption.
    codes.close();
    codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(caption);
    codes.open();
    QStringList out;
    for (codes.first(); !codes.eof(); codes.next())
        out << codes.fieldByName(QStringLiteral("CodeValue")).asString();
    codes.close();
    return out;
}

namespace {

::TLMultIptF::Options admissionOptions(db::Query* list)
{
    ::TLMultIptF::Options o;
    o.rows = list;
    o.numberInCaption = false;
    o.neverOffered = {QStringLiteral("Name")};
    o.reselect = true;
    o.captionColor = QColor(228, 230, 204);
    db::Connection* c = list ? list->connection() : nullptr;
    // The connection is captured, not the list, and each call makes its own query, so looking up
    // codes never moves the list's cursor.
    o.choices = [c](const QString& caption) {
        if (!c)
            return QStringList();
        db::Query codes(c);
        codes.setSql(QStringLiteral("Select * From XCodeData Where CodeTypeName = :ACodeTypeName and "
                                    "CodeValue <> '#Keep Kind#' Order By ID"));
        QStringList out = AdmissionCodeChoices(codes, caption);
        // Codes A and B give A, B, an empty entry and the skip value; a caption without codes
        // gives the skip value alone.
        if (!out.isEmpty())
            out << QString();
        out << TDCommentSetF::SkipValue();
        return out;
    };
    return o;
}

} // namespace

// The options are built from the parameter because the base class is constructed before list_ has
// its value.
TDCommentSetF::TDCommentSetF(ui::DBGrid* grid, db::Query* list, QWidget* owner)
    : ::TLMultIptF(grid, nullptr, nullptr, owner, admissionOptions(list)), list_(list)
{
    setObjectName(QStringLiteral("DCommentSetF"));
    if (list_ && list_->active())
        list_->first();
}

bool TDCommentSetF::writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& chosen)
{
    QStringList ids;
    for (qlonglong id : chosen)
        ids << QString::number(id);
    const QString previous = list_->sql().text();
    // The destructor puts the list back on every way out. On an exception it runs before the catch
    // block, so the list is already restored when the message appears. An unfinished edit is
    // cancelled first, so a half-filled row is not carried into the close.
    struct Reopen {
        db::Query* q;
        QString sql;
        ~Reopen()
        {
            if (q->state() == db::Dataset::State::Edit || q->state() == db::Dataset::State::Insert)
                q->cancel();
            q->close();
            q->setSql(sql);
            try {
                q->open();
            } catch (const std::exception&) {
                // A filter the database now refuses leaves the list closed, as the list itself would.
            }
        }
    };
    try {
        Reopen reopen{list_, previous};
        list_->close();
        list_->setSql(QStringLiteral("Select * From XToSchool Where ID in (") + ids.join(QLatin1Char(',')) +
                      QStringLiteral(")"));
        list_->open();
        for (list_->first(); !list_->eof(); list_->next()) {
            list_->edit();
            setFieldValues(*list_, pairs);
            list_->post(); // each student is written on its own
        }
    } catch (const std::exception& e) {
        // Students posted before the failure keep their new values; if the third one fails, the
        // first two stay written and the answer is still false.
        ui::Application::showException(e);
        return false;
    }
    return true;
}

} // namespace rolvane
