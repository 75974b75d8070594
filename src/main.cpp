/*
 * Builds the Qt application before the simulator's, then runs its event loop.
 */
#include <QApplication>

#include "app/view/application.h"

int main(int argc, char* argv[]) {
  QApplication qt(argc, argv);
  pentavore::Application application;
  application.Start();
  return qt.exec();
}
