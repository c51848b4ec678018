#pragma once

// Which of the two looks (widgets/brand.h) is in force, and the widgets that follow it.

#include "widgets/brand.h"

#include <QObject>

#include <functional>
#include <memory>

class HighContrastSetting;
class QWidget;

namespace brand {

// Puts a look in force: the application's palette (brand::palette(), or the system's own whole)
// and the roles' colours. Every follower (below) takes its colours again.
void setLook(Look look);

// Runs apply now, and again whenever the colours in force change (the look, or the system's
// palette while the system look is in force), for as long as owner lives. For what a widget keeps
// once made: style sheets, icons, rich text, a palette of its own. What is painted from the roles
// in paintEvent needs none of this.
void follow(QObject *owner, std::function<void()> apply);

// Fills the widget's background with the role's colour, in the look in force. A palette, not a
// style sheet: a sheet would style the widget and all it holds through the slower style sheet
// style.
void fillBackground(QWidget *widget, const Role &role);

} // namespace brand

// Keeps the look in step with the system's high-contrast setting: the system look while it is
// on, the brand look otherwise. Made before the first window.
class LookSwitch : public QObject {
    Q_OBJECT

public:
    explicit LookSwitch(std::unique_ptr<HighContrastSetting> setting, QObject *parent = nullptr);
    ~LookSwitch() override;

private:
    void _apply();

    std::unique_ptr<HighContrastSetting> _setting;
};
