# What keeps a clean build quick: the test programs are compiled with light
# optimisation and line tables only (the product libraries keep the build
# type's flags), and the Qt headers are precompiled once per group of
# targets that see the same Qt modules, instead of parsed again in every
# source file.
#
# A precompiled header gives ccache nothing to hash, so a build that goes
# through ccache (a developer's, configured with CMAKE_CXX_COMPILER_LAUNCHER)
# leaves it off by default; `make test` and CI have no launcher and use it.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(sonvi_pch_default OFF)
else()
  set(sonvi_pch_default ON)
endif()
option(SONVI_PCH "Precompile the Qt headers" ${sonvi_pch_default})

# The options of every target under tests/: the programs' own code does
# little work, so full optimisation is not worth its compile time, and line
# tables are all that a failure's stack, a sanitizer report or a debugger's
# step needs from it. -O1 costs no more to compile than -O0 once the headers
# are precompiled, and at -O0 one picture test (tst_notices' alert colours,
# after the card's picture test) reads a lighter button, not yet explained.
set(SONVI_TEST_COMPILE_OPTIONS -O1 -g1)

# The Qt headers of each group, the most used ones. The test programs all
# include <QtTest>, which pulls in the whole of QtCore.
set(SONVI_PCH_core
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QMap> <QObject> <QPointer> <QSet> <QSettings> <QSharedPointer>
  <QString> <QStringList> <QThread> <QTimer> <QUrl> <QVariant> <QVector>
  <QFutureWatcher>)
set(SONVI_PCH_net <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>)
set(SONVI_PCH_gui <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QMouseEvent>
  <QPainter> <QPixmap> <QScreen>)
set(SONVI_PCH_widgets <QApplication> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu>
  <QPushButton> <QVBoxLayout> <QWidget>)
set(SONVI_PCH_test <QtTest> <QSignalSpy> <QTemporaryDir>)

# The targets that target compiles against: what it links, and from there
# whatever is linked publicly.
function(sonvi_compile_closure target out)
  set(seen "")
  get_target_property(work ${target} LINK_LIBRARIES)
  if(NOT work)
    set(work "")
  endif()
  while(work)
    list(POP_FRONT work item)
    if(item MATCHES "^(\\$<|::@)" OR item IN_LIST seen)
      continue()
    endif()
    # Imported targets of another folder (pkg-config's) are not visible
    # here: they are named, not followed.
    list(APPEND seen ${item})
    if(TARGET "${item}")
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND work ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The header a target reuses: one per tree (src or tests, which compile
# with different options) and per set of Qt modules the target compiles
# against, among those whose macros Qt's own headers test (QtTest looks at
# Gui, Widgets and Network; QTEST_MAIN differs with them) and those whose
# headers it holds. It is made on first use by an empty library that links
# the same modules and compiles with the same options, so that the compiler
# accepts it for every target of the group (it checks, and says so under
# -Winvalid-pch); a target could still compile without it.
function(sonvi_use_pch target tree)
  sonvi_compile_closure(${target} closure)
  # A pkg-config package brings flags of its own (GStreamer's -pthread), with
  # which the group's header would not match.
  if(NOT Qt5::Core IN_LIST closure OR closure MATCHES "(^|;)PkgConfig::")
    return()
  endif()
  set(modules Qt5::Core)
  set(headers ${SONVI_PCH_core})
  set(key ${tree})
  if(Qt5::Widgets IN_LIST closure)
    list(APPEND modules Qt5::Widgets Qt5::Gui)
    list(APPEND headers ${SONVI_PCH_gui} ${SONVI_PCH_widgets})
    string(APPEND key _widgets)
  elseif(Qt5::Gui IN_LIST closure)
    list(APPEND modules Qt5::Gui)
    list(APPEND headers ${SONVI_PCH_gui})
    string(APPEND key _gui)
  endif()
  if(Qt5::Network IN_LIST closure)
    list(APPEND modules Qt5::Network)
    list(APPEND headers ${SONVI_PCH_net})
    string(APPEND key _net)
  endif()
  if(Qt5::Test IN_LIST closure)
    list(APPEND modules Qt5::Test)
    list(APPEND headers ${SONVI_PCH_test})
    string(APPEND key _test)
  endif()
  set(host sonvi_pch_${key})
  if(NOT TARGET ${host})
    set(source ${PROJECT_BINARY_DIR}/sonvi_pch_host.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// The precompiled headers' host: compiles nothing of its own.\n")
    endif()
    add_library(${host} OBJECT ${source})
    target_link_libraries(${host} PRIVATE ${modules})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    if(tree STREQUAL "tests")
      target_compile_options(${host} PRIVATE ${SONVI_TEST_COMPILE_OPTIONS})
    endif()
    target_precompile_headers(${host} PRIVATE ${headers})
  endif()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${host})
endfunction()

# Walks the targets that compile code in dir and below. Those built into
# tests/ get the test options; with SONVI_PCH every one gets its group's
# header, except those built with other visibility (the relay, the test
# plug-ins) or that turn precompiled headers off, which parse their own.
function(sonvi_speed_up dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$"
       OR t MATCHES "^sonvi_pch_")
      continue()
    endif()
    get_target_property(binary_dir ${t} BINARY_DIR)
    if(binary_dir MATCHES "^${PROJECT_BINARY_DIR}/tests(/|$)")
      set(tree tests)
      target_compile_options(${t} PRIVATE ${SONVI_TEST_COMPILE_OPTIONS})
    else()
      set(tree src)
    endif()
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    get_target_property(no_pch ${t} DISABLE_PRECOMPILE_HEADERS)
    if(SONVI_PCH AND NOT visibility AND NOT no_pch)
      sonvi_use_pch(${t} ${tree})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    sonvi_speed_up(${sub})
  endforeach()
endfunction()
