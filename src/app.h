#pragma once

#include "widgets/app_frame.h"

// The root of the user interface: the outer frame (screen stack and message bar) whose first
// screen is Login. Empty window title, en-US locale; Qt's own texts stay English. Before it closes
// over unsaved work it asks the user (widgets/leave_confirmation).
class MyApp : public FrameHost {
    Q_OBJECT

public:
    explicit MyApp(QWidget *parent = nullptr);
};
