#pragma once
#include <QDialog>

// The wait window shown while the school database is compacted; it has no behaviour of its own.
class TLCompactDBF : public QDialog {
    Q_OBJECT
public:
    explicit TLCompactDBF(QWidget* owner);
    ~TLCompactDBF() override;
    // Shows without a modal loop and paints at once; while it is up, compactions keep it painted.
    void showAndPaint();

private:
    void keepPainted();
};
