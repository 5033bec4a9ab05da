# Install rules, the pkg-config and CMake package files, the files that run lumend as a service
# on a board, and the Debian package. The targets come from their own folders; each rule applies
# only when its target exists, so that the tree configures while a part is still missing.

include(CMakePackageConfigHelpers)

set(LUMEN_SERVICE_PORT 9471 CACHE STRING "TCP port on which the lumend service listens")
set(LUMEN_GENERATED_DIR "${PROJECT_BINARY_DIR}/packaging")
set(lumen_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/lumen")
set(LUMEN_CONFIGURED_INSTALLS "")

# Installs a template with installed paths filled in at install time (InstallConfigured.cmake.in);
# `destination` is evaluated then too, so it may name LUMEN_LIBDIR, LUMEN_SYSCONFDIR and the like.
# `version` is the text of @LUMEN_VERSION@ in the template.
function(lumen_install_configured template destination version)
    string(APPEND LUMEN_CONFIGURED_INSTALLS
           "lumen_install_configured(\"${template}\" \"${destination}\" \"${version}\")\n")
    set(LUMEN_CONFIGURED_INSTALLS "${LUMEN_CONFIGURED_INSTALLS}" PARENT_SCOPE)
endfunction()

# A library can go into the CMake package only when its usage requirements name no folder of the
# source or build tree and no project target outside `exported`.
function(lumen_exportable target exported out)
    set(${out} FALSE PARENT_SCOPE)
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
        string(FIND "${dir}" "${PROJECT_SOURCE_DIR}/" in_source)
        string(FIND "${dir}" "${PROJECT_BINARY_DIR}/" in_build)
        if(in_source EQUAL 0 OR in_build EQUAL 0)
            message(STATUS "${target} is not exported: its include path ${dir} has no install form")
            return()
        endif()
    endforeach()
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
        if(TARGET "${link}" AND NOT "${link}" IN_LIST exported)
            get_target_property(imported "${link}" IMPORTED)
            if(NOT imported)
                message(STATUS "${target} is not exported: it passes on ${link}")
                return()
            endif()
        endif()
    endforeach()
    set(${out} TRUE PARENT_SCOPE)
endfunction()

# Programs find the project's libraries beside them in any prefix, a staging folder included.
file(RELATIVE_PATH lumen_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
foreach(program lumend lumen lumen-paint)
    if(TARGET ${program})
        set_property(TARGET ${program} APPEND PROPERTY INSTALL_RPATH "$ORIGIN/${lumen_bin_to_lib}")
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

# Libraries with their headers and pkg-config files.
set(lumen_libraries "")
foreach(library IN ITEMS "lumen-lib;src/lumen-lib/include/lumen-lib"
                         "lumen-client;src/libclient/include/lumen")
    list(GET library 0 target)
    list(GET library 1 headers)
    if(TARGET ${target})
        list(APPEND lumen_libraries ${target})
        set_property(TARGET ${target} APPEND PROPERTY INSTALL_RPATH "$ORIGIN")
        install(DIRECTORY "${PROJECT_SOURCE_DIR}/${headers}"
                DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
        get_target_property(version ${target} VERSION)
        if(NOT version)
            set(version "${PROJECT_VERSION}")
        endif()
        lumen_install_configured("${PROJECT_SOURCE_DIR}/cmake/${target}.pc.in"
                                 "\${LUMEN_LIBDIR}/pkgconfig" "${version}")
    endif()
endforeach()

set(lumen_export_ok TRUE)
foreach(target IN LISTS lumen_libraries)
    lumen_exportable(${target} "${lumen_libraries}" exportable)
    if(NOT exportable)
        set(lumen_export_ok FALSE)
    endif()
endforeach()

if(lumen_libraries AND lumen_export_ok)
    install(TARGETS ${lumen_libraries} EXPORT lumenTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    install(EXPORT lumenTargets NAMESPACE lumen:: DESTINATION ${lumen_cmake_dir})
    configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/lumenConfig.cmake.in"
                                  "${LUMEN_GENERATED_DIR}/lumenConfig.cmake"
                                  INSTALL_DESTINATION ${lumen_cmake_dir})
    write_basic_package_version_file("${LUMEN_GENERATED_DIR}/lumenConfigVersion.cmake"
                                     COMPATIBILITY SameMinorVersion)
    install(FILES "${LUMEN_GENERATED_DIR}/lumenConfig.cmake"
                  "${LUMEN_GENERATED_DIR}/lumenConfigVersion.cmake"
            DESTINATION ${lumen_cmake_dir})
elseif(lumen_libraries)
    install(TARGETS ${lumen_libraries}
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The service on a board: device permissions, the systemd unit and its settings.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/udev/70-lumen.rules" DESTINATION lib/udev/rules.d)
lumen_install_configured("${PROJECT_SOURCE_DIR}/packaging/systemd/lumend.service.in"
                         "\${prefix}/lib/systemd/system" "${PROJECT_VERSION}")
lumen_install_configured("${PROJECT_SOURCE_DIR}/packaging/default/lumend.in"
                         "\${LUMEN_SYSCONFDIR}/default" "${PROJECT_VERSION}")
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION ${CMAKE_INSTALL_DOCDIR})

configure_file("${PROJECT_SOURCE_DIR}/cmake/InstallConfigured.cmake.in"
               "${LUMEN_GENERATED_DIR}/InstallConfigured.cmake" @ONLY)
install(SCRIPT "${LUMEN_GENERATED_DIR}/InstallConfigured.cmake")

# The Debian package: everything above under /usr, the settings file in /etc.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumen)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "lumend serves a line-oriented text protocol over TCP to list, reorder and paint a chain of\n\
USB HID RGB LED bars and to run widgets with animations on them. The package also holds the\n\
command-line programs, the device and client libraries with their headers, a udev rule that\n\
lets the lumen group open the bars, and a systemd service that runs lumend without root.")
set(CPACK_PACKAGE_CONTACT "lumen maintainers <maintainers@lumen.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, systemd")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhidapi-dev, pkg-config")
file(WRITE "${LUMEN_GENERATED_DIR}/conffiles" "/etc/default/lumend\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst"
    "${PROJECT_SOURCE_DIR}/packaging/debian/prerm"
    "${PROJECT_SOURCE_DIR}/packaging/debian/postrm"
    "${LUMEN_GENERATED_DIR}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
