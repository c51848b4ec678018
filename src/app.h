#pragma once

#include "widgets/app_frame.h"

// The root of the user interface: the outer frame (screen stack and message bar) whose first
// screen is Login. Empty window title, en-US locale; Qt's own texts stay English.
class MyApp : public FrameHost {
    Q_OBJECT

public:
    explicit MyApp(QWidget *parent = nullptr);
};
