# The packages for Windows users, made by CPack in a Windows build folder:
#   cpack -G ZIP    numbrel-3.05-win64.zip (or -win32.zip)
#   cpack -G NSIS   numbrel-3.05-win64.exe (or -win32.exe), with Debian's makensis
# Both hold the whole installed tree: numbrel.exe, Numbrel.ocx and NumbrelDemo.exe when the
# control and the demo are built (install components runtime and demo), the samples in sample/,
# Form1.layout, the HTML manual in doc/ and Registering.txt, all at the root of the package.
#
# The installer installs into Program Files\Numbrel, registers the control with regsvr32 and
# adds a Start-menu entry for the demo when the package has it; its uninstaller unregisters the
# control and removes every file, the Start-menu entries and its registry entries. Both run
# silently with /S.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(NUMBREL_WINDOWS_BITS 64)
  set(NUMBREL_WINDOWS_PACKAGE_SYSTEM win64)
  set(NUMBREL_WINDOWS_HOSTS "64-bit Office, the 64-bit script host C:\\Windows\\System32\\cscript.exe")
else()
  set(NUMBREL_WINDOWS_BITS 32)
  set(NUMBREL_WINDOWS_PACKAGE_SYSTEM win32)
  set(NUMBREL_WINDOWS_HOSTS "32-bit Office, older forms designers, the 32-bit script host C:\\Windows\\SysWOW64\\cscript.exe")
endif()

get_cmake_property(numbrel_install_components COMPONENTS)
set(numbrel_has_demo OFF)
if(demo IN_LIST numbrel_install_components)
  set(numbrel_has_demo ON)
endif()
# The demo's saved layout comes with the demo; without it, the layout still shows hosts the
# settings a saved form holds.
if(NOT numbrel_has_demo)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/Form1.layout DESTINATION . COMPONENT runtime)
endif()

configure_file(${PROJECT_SOURCE_DIR}/docs/windows/Registering.txt.in
               ${CMAKE_BINARY_DIR}/Registering.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/Registering.txt DESTINATION . COMPONENT runtime)

set(CPACK_PACKAGE_NAME numbrel)
set(CPACK_PACKAGE_VENDOR "Numbrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Expression evaluator: the Numbrel control, the numbrel tool and the demo")
set(CPACK_PACKAGE_FILE_NAME numbrel-${PROJECT_VERSION}-${NUMBREL_WINDOWS_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Numbrel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Numbrel ${PROJECT_VERSION} (${NUMBREL_WINDOWS_BITS}-bit)")
set(CPACK_GENERATOR ZIP NSIS)
# One package holding every component.
set(CPACK_MONOLITHIC_INSTALL ON)
# The programs go into the packages without their symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)

set(CPACK_NSIS_DISPLAY_NAME "Numbrel ${PROJECT_VERSION} (${NUMBREL_WINDOWS_BITS}-bit)")
set(CPACK_NSIS_PACKAGE_NAME "Numbrel ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME numbrel.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
if(NUMBREL_WINDOWS_BITS EQUAL 64)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  # The installer is a 32-bit program: the 64-bit registration tool is in System32 as such
  # programs see it, Sysnative.
  set(numbrel_regsvr32 "$WINDIR\\\\Sysnative\\\\regsvr32.exe")
else()
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
  set(numbrel_regsvr32 "$SYSDIR\\\\regsvr32.exe")
endif()
if(TARGET numbrel_ocx_win)
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
      "ExecWait '\\\"${numbrel_regsvr32}\\\" /s \\\"$INSTDIR\\\\Numbrel.ocx\\\"'")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
      "ExecWait '\\\"${numbrel_regsvr32}\\\" /u /s \\\"$INSTDIR\\\\Numbrel.ocx\\\"'")
endif()
if(numbrel_has_demo)
  set(CPACK_PACKAGE_EXECUTABLES NumbrelDemo "Numbrel Demo")
endif()

include(CPack)
