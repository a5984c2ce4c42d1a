// Small helpers for placing the settings windows' controls: each control
// gets its name (the object name tests and code look it up by) and its
// absolute position.
#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <type_traits>

#include "platform/ui/controls.h"

namespace formulas::layout {

inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

template <class W>
W* place(W* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(q(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

template <class W>
W* make(QWidget* parent, const char* name, int left, int top, int width, int height) {
  if constexpr (std::is_constructible_v<W, QWidget*>) {
    return place(new W(parent), name, left, top, width, height);
  } else {
    return place(new W(QString(), parent), name, left, top, width, height);  // captioned kinds
  }
}

template <class W>
W* make_captioned(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                  int height) {
  return place(new W(q(caption), parent), name, left, top, width, height);
}

// A caption that no code reads (no name of its own).
inline ui::Label* caption(QWidget* parent, const char* text, int left, int top, int width, int height = 24) {
  auto* label = new ui::Label(q(text), parent);
  label->setGeometry(left, top, width, height);
  return label;
}

inline ui::Button* button(QWidget* parent, const char* name, const char* text, int left, int top,
                          int width = 88, int height = 28) {
  return make_captioned<ui::Button>(parent, name, text, left, top, width, height);
}

}  // namespace formulas::layout
