// The program block: starts the GUI application and runs the main window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Vandrel");
  window.resize(643, 384);
  window.show();
  return app.exec();
}
