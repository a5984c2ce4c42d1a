// A window's controls made from a table that reads like the window's control
// list: kind, name, caption and place.
//
//   ui::place_controls(this, {
//       {标签_毛重,   "标签_毛重",   "毛重",  20, 150, 60, 24},
//       {编辑框_毛重, "编辑框_毛重", "",      80, 150, 104, 24},
//       {按钮_保存,   "按钮_保存",   "保存", 400, 420, 80, 30},
//   });
//
// The kind is the type of the member a row fills (ui::EditBox* makes an
// edit box). The caption is a label's, button's, check box's or group box's
// text and an edit box's first text; kinds without a text ignore it. Each
// control gets its object name (what code and tests look it up by) and its
// absolute geometry in `parent`; controls are made in table order, which is
// also their default tab order.
#pragma once

#include "platform/ui/controls.h"
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace ui {

class ControlRow {
 public:
  template <class T>
  ControlRow(T*& slot, const char* name, const char* caption, int left, int top, int width, int height)
      : make_([&slot, name, caption, left, top, width, height](QWidget* parent) {
          slot = make<T>(parent, caption);
          slot->setObjectName(QString::fromUtf8(name));
          slot->setGeometry(left, top, width, height);
        }) {}

  // A caption no code reads: a label without a name.
  static ControlRow caption(const char* text, int left, int top, int width, int height = 24) {
    return ControlRow([=](QWidget* parent) {
      auto* label = new Label(QString::fromUtf8(text), parent);
      label->setGeometry(left, top, width, height);
    });
  }

  void make_in(QWidget* parent) const { make_(parent); }

  // A control of kind T with its caption, in `parent`.
  template <class T>
  static T* make(QWidget* parent, const char* caption) {
    const QString text = QString::fromUtf8(caption ? caption : "");
    if constexpr (std::is_constructible_v<T, QString, QWidget*>) {
      return new T(text, parent);
    } else {
      T* control = new T(parent);
      if constexpr (has_set_text<T>::value) {
        if (!text.isEmpty()) control->setText(text);
      }
      return control;
    }
  }

 private:
  explicit ControlRow(std::function<void(QWidget*)> make) : make_(std::move(make)) {}

  template <class T, class = void>
  struct has_set_text : std::false_type {};
  template <class T>
  struct has_set_text<T, std::void_t<decltype(std::declval<T&>().setText(QString()))>> : std::true_type {};

  std::function<void(QWidget*)> make_;
};

// Makes the table's controls in `parent`, in table order.
inline void place_controls(QWidget* parent, std::initializer_list<ControlRow> rows) {
  for (const ControlRow& row : rows) row.make_in(parent);
}

}  // namespace ui
