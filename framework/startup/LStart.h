#pragma once
#include "framework/startup/AppInfo.h"

#include <QWidget>

class QLabel;

// The splash: a borderless picture centred on the desktop with the version label. It loads the
// program's own picture from the System folder beside the executable when there is one.
class TLStartF : public QWidget {
    Q_OBJECT
public:
    explicit TLStartF(fw::Program program, QWidget* parent = nullptr);
    QLabel* Image1;
    QLabel* Label1;
    bool pictureLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};
