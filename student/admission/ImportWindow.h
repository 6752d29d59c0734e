#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"
#include "student/admission/AdmitImport.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QTreeWidget;

namespace rolvane {

// What the two admission import windows share around the import step: the two pages and their
// buttons, the list of fields offered, the list of pairs and its menu, the staging table with its
// grid and the buttons that follow what is staged. Each window lays the pieces out and adds its
// source.
class TImportWindow : public QDialog {
    Q_OBJECT
public:
    ~TImportWindow() override;

    void NextOrBack();      // 下一步>&> / &<<上一步
    void DeleteStagedRow(); // 删除(&D)
    void EmptyStaging();    // 清空数据(&A)
    virtual void TrialImport() = 0; // 尝试导入(&J)
    virtual void Import() = 0;

    QList<TSystemField> SystemFields;
    TImportResult LastImport;

    QStackedWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLabel* HeadLabel;         // page head
    QTreeWidget* ListView1;    // system fields
    QTreeWidget* ListView2;    // pairs
    QMenu* PopupMenu1;
    QLabel* Label5;            // the staging table's head
    ui::DBGrid* DBGrid1;       // staging
    QPushButton* Button2;      // 尝试导入(&J)
    QPushButton* Button3;      // the import
    QPushButton* Button4;      // 删除(&D)
    QPushButton* Button5;      // 清空数据(&A)
    QProgressBar* ProgressBar1;
    QPushButton* BtnNext;      // 下一步>&>
    QPushButton* BtnClose;     // 关闭(&C)
    ds::MemTable Staging;

    void stagingChanged();

protected:
    // stagingHead: the staging table's head, followed by the count of staged rows.
    TImportWindow(const QString& stagingHead, QWidget* parent);

    // Creates the pages, the heads and lists, the staging grid and the buttons; the window lays them out.
    void createPieces(const QStringList& pairHeads, int sourceColumnWidth, const QString& importCaption);
    QHBoxLayout* stagingButtons() const { return stagingButtons_; }
    QHBoxLayout* pageButtons() const { return pageButtons_; }
    // Loads the fields offered, opens the staging table and shows it; connects the shared commands.
    void openStaging();

    // The pairs in the list: the source is column 0's text, or with columnRole the column number kept there.
    QList<TImportPair> pairsOfList(int columnRole = -1) const;
    void clearPairList();
    void deleteSelectedPairs();
    // The pair list changed.
    virtual void pairListChanged() = 0;
    // A trial run adds to an empty staging table only, so that no row is staged twice.
    void updateTrialButton();

    // Runs a command; what it raises is shown, the window stays.
    void guarded(const std::function<void()>& command);
    template <class W>
    void guarded(void (W::*command)())
    {
        guarded([this, command] { (static_cast<W*>(this)->*command)(); });
    }

private:
    class Watch;
    QString stagingHead(int count) const;
    QString stagingHead_;
    QHBoxLayout* stagingButtons_ = nullptr;
    QHBoxLayout* pageButtons_ = nullptr;
    std::unique_ptr<Watch> watch_;
    int lastCount_ = -1;
};

} // namespace rolvane
