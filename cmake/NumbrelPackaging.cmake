# Debian packages (cpack -G DEB in the build folder), one per install component, split as Debian
# splits a library with its tools: numbrel, libnumbrel-dev, numbrel-demo, python3-numbrel. The
# HTML manual stays in numbrel, since the control opens it as its product page. dpkg-shlibdeps
# works out what each needs from the system.

set(CPACK_PACKAGE_NAME numbrel)
set(CPACK_PACKAGE_VENDOR "Numbrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Expression evaluator: engine, component, tool and demo")
set(CPACK_PACKAGE_CONTACT "Numbrel maintainers <numbrel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# A package for each component that has files in this configuration (no demo without Qt).
get_cmake_property(numbrel_install_components COMPONENTS)
set(CPACK_COMPONENTS_ALL)
foreach(component IN ITEMS runtime dev demo python)
  if(component IN_LIST numbrel_install_components)
    list(APPEND CPACK_COMPONENTS_ALL ${component})
  endif()
endforeach()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries of this build that one package's programs need from another package are found here;
# the dependency on that package is stated below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

set(numbrel_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME numbrel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION math)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "Expression evaluator: the numbrel tool, the engine and component libraries, the control")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libnumbrel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "Expression evaluator: headers, static library, CMake and pkg-config files")
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME numbrel-demo)
set(CPACK_COMPONENT_DEMO_DESCRIPTION "Expression evaluator: the Qt demo window NumbrelDemo")
# Qt's own Chinese texts, which the demo's dialogs use where they are installed.
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-numbrel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Expression evaluator: the Python module numbrel")

# Every other package builds on the runtime of exactly this build.
foreach(component IN ITEMS DEV DEMO PYTHON)
  set(CPACK_DEBIAN_${component}_PACKAGE_DEPENDS "numbrel (= ${numbrel_deb_version})")
endforeach()
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "numbrel (= ${numbrel_deb_version}), python3")

include(CPack)
