#pragma once
#include "framework/startup/AppInfo.h"
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>

// The About box: brand, series, the program's title, rights notice and two links.
class TLAboutF : public QDialog {
    Q_OBJECT
public:
    explicit TLAboutF(fw::Program program, QWidget* parent = nullptr);
    QLabel* HomePage;
    QLabel* EMail;
    QPushButton* Button1;

    static QString homePageUrl();
    static QString mailUrl();
};
