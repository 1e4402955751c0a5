# Shared precompiled headers for the test programs, the tools and the benchmarks.
#
# Every test and tool reads the same Qt module headers, and parsing them is most of what compiling one
# of their sources costs. Each kind of target below gets one precompiled header, built once by a small
# target of its own that compiles with the same definitions and options, and reused by every target of
# that kind (REUSE_FROM). GCC is told -Winvalid-pch: a header it cannot use is reported, and the source
# is then compiled from the plain headers, as before.
#
#   FabraneTestPch  Qt Test and the application's modules: targets that link Qt Test
#   FabraneAppPch   the application's modules: targets that link one of the rooms (FabraneRoom_<room>)
#   FabraneNetPch   Qt's core, network and WebSocket modules: the stand-in service
#
# Targets that already have a precompiled header, and those that use no Qt (the control-surface
# plug-in, its fake host and fuzz replay, the Node.js add-on), are left as they are.

# The headers are those that most sources read: a header that holds whole modules costs more to load
# into every compilation than it saves.
set(FABRANE_SHARED_PCH_APP_HEADERS ${FABRANE_PRECOMPILED_HEADERS})
set(FABRANE_SHARED_PCH_TEST_HEADERS <QTest> <QSignalSpy> <QTemporaryDir> ${FABRANE_PRECOMPILED_HEADERS})
set(FABRANE_SHARED_PCH_NET_HEADERS
    <QObject> <QString> <QStringList> <QVariant> <QVariantMap> <QList> <QMap> <QHash> <QSet> <QPointer>
    <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QTimer> <QUrl> <QFile> <QDir>
    <QCoreApplication> <QWebSocket> <QWebSocketServer> <QUdpSocket>)

set(fabrane_shared_pch_source ${CMAKE_BINARY_DIR}/generated/shared_pch.cpp)
file(CONFIGURE OUTPUT ${fabrane_shared_pch_source} CONTENT "// Compiles the shared precompiled header only.\n")

# fabrane_shared_pch_target(<name> HEADERS <headers...> LIBRARIES <libraries...>)
function(fabrane_shared_pch_target name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LIBRARIES" ${ARGN})
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${fabrane_shared_pch_source})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    # Only the usage requirements (definitions, include folders, options), never the link itself.
    foreach(library IN LISTS ARG_LIBRARIES)
        target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Collects the build-system targets of a folder and of the folders below it.
function(fabrane_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        fabrane_collect_targets(${subdir} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The kind of precompiled header a target takes, from the libraries it links itself: TEST, APP, NET
# or nothing.
function(fabrane_shared_pch_kind target out)
    set(kind "")
    get_target_property(type ${target} TYPE)
    get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT own_pch AND NOT reused_pch)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(NOT libraries)
            set(libraries "")
        endif()
        if(target STREQUAL "FabraneServiceSim")
            set(kind NET)
        endif()
        foreach(library IN LISTS libraries)
            if(library MATCHES "^(Qt5::Test|FabraneTestSupport|FabraneQmlTestSupport)$")
                set(kind TEST)
                break()
            elseif(library MATCHES "^FabraneRoom_")
                set(kind APP)
            elseif(library STREQUAL "FabraneServiceSim" AND NOT kind)
                set(kind NET)
            endif()
        endforeach()
    endif()
    set(${out} ${kind} PARENT_SCOPE)
endfunction()

fabrane_shared_pch_target(FabraneTestPch HEADERS ${FABRANE_SHARED_PCH_TEST_HEADERS}
    LIBRARIES FabraneRoom_platform Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Qml Qt5::Quick Qt5::QuickWidgets
              Qt5::Network Qt5::WebSockets Qt5::Test)
# The test programs' own code is compiled with less optimisation than the rooms they test (which keep
# the build type's): the optimiser is much of what compiling a test costs, and a test's own code does
# not need its speed.
set(FABRANE_TEST_OPTIMIZATION -O1 CACHE STRING "Optimisation of the test programs' own sources")
target_compile_options(FabraneTestPch PRIVATE ${FABRANE_TEST_OPTIMIZATION})
fabrane_shared_pch_target(FabraneAppPch HEADERS ${FABRANE_SHARED_PCH_APP_HEADERS}
    LIBRARIES FabraneRoom_platform Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Qml Qt5::Quick Qt5::QuickWidgets
              Qt5::Network Qt5::WebSockets)
fabrane_shared_pch_target(FabraneNetPch HEADERS ${FABRANE_SHARED_PCH_NET_HEADERS}
    LIBRARIES Qt5::Core Qt5::Network Qt5::WebSockets)

set(fabrane_shared_pch_TEST FabraneTestPch)
set(fabrane_shared_pch_APP FabraneAppPch)
set(fabrane_shared_pch_NET FabraneNetPch)

set(fabrane_shared_pch_dirs ${CMAKE_SOURCE_DIR}/tools)
if(BUILD_TESTING)
    list(APPEND fabrane_shared_pch_dirs ${CMAKE_SOURCE_DIR}/tests)
endif()
set(fabrane_shared_pch_users VellacorFabrane)
foreach(dir IN LISTS fabrane_shared_pch_dirs)
    fabrane_collect_targets(${dir} dir_targets)
    list(APPEND fabrane_shared_pch_users ${dir_targets})
endforeach()
foreach(target IN LISTS fabrane_shared_pch_users)
    fabrane_shared_pch_kind(${target} kind)
    if(kind)
        target_precompile_headers(${target} REUSE_FROM ${fabrane_shared_pch_${kind}})
    endif()
    if(kind STREQUAL TEST)
        target_compile_options(${target} PRIVATE ${FABRANE_TEST_OPTIMIZATION})
    endif()
endforeach()
