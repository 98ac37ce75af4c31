#pragma once
// Checks that a Qt dialog was built from its template: every control with an id is there, inside
// the dialog, and buttons and group boxes carry the template's text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>

#include "ui/dialog_template.h"
#include "ui/qt/qt_dialog.h"

namespace guitest {

inline void expectBuiltFromTemplate(const ui::qt::QtDialog& d, const ui::DialogTemplate& tpl)
{
    for (const ui::ControlTemplate& c : tpl.controls) {
        if (c.id < 0)
            continue;
        QWidget* w = d.widget(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_TRUE(d.rect().contains(w->geometry())) << c.id;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(b->text().toStdString(), c.text) << c.id;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            EXPECT_EQ(g->title().toStdString(), c.text) << c.id;
        }
    }
}

}  // namespace guitest
