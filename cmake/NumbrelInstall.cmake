# What the installed tree holds beyond each folder's own rules: the CMake package of the
# exported targets, and the Debian packages.
#
# Install components: runtime (the tool, the libraries, the control file, the registration tool,
# the manuals), dev (headers, static library, CMake and pkg-config files), demo (NumbrelDemo and
# its data), python (the Python module), doc (the HTML manual).

include(CMakePackageConfigHelpers)

set(NUMBREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Numbrel)
install(EXPORT NumbrelTargets NAMESPACE Numbrel:: DESTINATION ${NUMBREL_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/NumbrelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/NumbrelConfig.cmake INSTALL_DESTINATION ${NUMBREL_CMAKE_DIR})
# 3.x releases keep the interface of 3.05: a request for 3.05 is met by any later 3.x.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/NumbrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/NumbrelConfig.cmake ${PROJECT_BINARY_DIR}/NumbrelConfigVersion.cmake
  DESTINATION ${NUMBREL_CMAKE_DIR} COMPONENT dev)

include(NumbrelPackaging)
