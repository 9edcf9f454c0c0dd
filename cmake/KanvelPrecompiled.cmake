# Precompiled headers: the standard, Qt and GoogleTest headers that most files
# include are parsed once per library instead of once per file. Only third-party
# headers go in, so a file that forgets one of ours still fails to compile.
set(KANVEL_PCH_STD
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits>
  <map> <memory> <optional> <set> <span> <string> <utility> <vector>)
set(KANVEL_PCH_QT ${KANVEL_PCH_STD}
  <QByteArray> <QByteArrayView> <QDir> <QFile> <QFileInfo> <QString> <QStringList> <QStringView>)
set(KANVEL_PCH_TEST ${KANVEL_PCH_QT}
  <gtest/gtest.h> <gmock/gmock.h> <QCoreApplication> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QProcess> <QTemporaryDir>)

# The widget tests (test_gui) add the widget and QTest headers most of them include.
set(KANVEL_PCH_TEST_GUI ${KANVEL_PCH_TEST}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QImage> <QLineEdit> <QMdiArea> <QMdiSubWindow>
  <QMenu> <QPushButton> <QTest> <QTimer> <QWidget>)

# kanvel_precompile(<target> STD|QT|TEST|TEST_GUI)
function(kanvel_precompile target set)
  if(KANVEL_PCH)
    target_precompile_headers(${target} PRIVATE ${KANVEL_PCH_${set}})
  endif()
endfunction()
