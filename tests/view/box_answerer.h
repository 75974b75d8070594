#pragma once
// A person who answers every message box as soon as it is up: Yes where it asks, else OK.
// The texts of the boxes are kept, in the order they came.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace pentavore {

class BoxAnswerer {
 public:
  BoxAnswerer() {
    Timer_.setInterval(10);
    QObject::connect(&Timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      Boxes << box->text();
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      (yes ? yes : box->button(QMessageBox::Ok))->click();
    });
    Timer_.start();
  }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  QStringList Boxes;

 private:
  QTimer Timer_;
};

}  // namespace pentavore
