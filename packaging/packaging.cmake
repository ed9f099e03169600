# What a packaged game brings beside the program and its pictures: the manual
# page, the menu entry and its icon, the copyright and the changelog; and the
# Debian package CPack makes of it all (scripts/package).
set(KAZOOT_PACKAGING_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(KAZOOT_PACKAGING_BUILD ${CMAKE_BINARY_DIR}/packaging)
find_program(KAZOOT_GZIP gzip REQUIRED)

# A gzip -9n copy of a text: the smallest, with no name or time inside, so
# every build gives the same bytes.
function(kazoot_gzipped source output)
  get_filename_component(plain ${output} NAME_WLE)
  add_custom_command(OUTPUT ${KAZOOT_PACKAGING_BUILD}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KAZOOT_PACKAGING_BUILD}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${KAZOOT_PACKAGING_BUILD}/${plain}
    COMMAND ${KAZOOT_GZIP} -9nf ${KAZOOT_PACKAGING_BUILD}/${plain}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
endfunction()
kazoot_gzipped(${KAZOOT_PACKAGING_SOURCE}/kazoot.6 kazoot.6.gz)
kazoot_gzipped(${KAZOOT_PACKAGING_SOURCE}/kazoot-server.6 kazoot-server.6.gz)
kazoot_gzipped(${KAZOOT_PACKAGING_SOURCE}/changelog changelog.gz)
add_custom_target(kazoot_packaging_files ALL
  DEPENDS ${KAZOOT_PACKAGING_BUILD}/kazoot.6.gz ${KAZOOT_PACKAGING_BUILD}/kazoot-server.6.gz
  ${KAZOOT_PACKAGING_BUILD}/changelog.gz)

# kazoot-server's system service, installed but not enabled (the package
# has no script that enables it).
cmake_path(ABSOLUTE_PATH KAZOOT_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE KAZOOT_FULL_BINDIR)
set(KAZOOT_SERVER_PATH ${KAZOOT_FULL_BINDIR}/kazoot-server)
configure_file(${KAZOOT_PACKAGING_SOURCE}/kazoot-server.service.in ${KAZOOT_PACKAGING_BUILD}/kazoot-server.service @ONLY)
install(FILES ${KAZOOT_PACKAGING_BUILD}/kazoot-server.service DESTINATION /lib/systemd/system)

install(FILES ${KAZOOT_PACKAGING_BUILD}/kazoot.6.gz ${KAZOOT_PACKAGING_BUILD}/kazoot-server.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KAZOOT_PACKAGING_SOURCE}/kazoot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KAZOOT_PACKAGING_SOURCE}/copyright ${KAZOOT_PACKAGING_BUILD}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The icon, drawn in text cells and rasterized as the game's screen is, one
# PNG for each size of the hicolor theme.
set(KAZOOT_ICON_SIZES 16 32 48 64 128 256)
add_executable(kazoot-icon ${KAZOOT_PACKAGING_SOURCE}/icon.cpp)
target_link_libraries(kazoot-icon PRIVATE kazoot_core kazoot_screenshot)
set(KAZOOT_ICONS "")
foreach(size ${KAZOOT_ICON_SIZES})
  list(APPEND KAZOOT_ICONS ${KAZOOT_PACKAGING_BUILD}/icons/kazoot-${size}.png)
  install(FILES ${KAZOOT_PACKAGING_BUILD}/icons/kazoot-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kazoot.png)
endforeach()
add_custom_command(OUTPUT ${KAZOOT_ICONS}
  COMMAND kazoot-icon ${KAZOOT_PACKAGING_BUILD}/icons ${KAZOOT_ICON_SIZES}
  DEPENDS kazoot-icon
  COMMENT "Drawing the icon")
add_custom_target(kazoot_icons ALL DEPENDS ${KAZOOT_ICONS})

# The manual page and the desktop entry are checked by every test run.
if(KAZOOT_TESTS)
  kazoot_add_test(packaging_lint COMMAND bash ${KAZOOT_PACKAGING_SOURCE}/lint.sh ${PROJECT_VERSION} TIMEOUT 60)
endif()

# The Debian package: scripts/package configures for /usr with the games
# layout (KAZOOT_INSTALL_BINDIR=games, KAZOOT_INSTALL_DATADIR=share/games/kazoot).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kazoot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "the Kazoot developers <kazoot@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dice game for 1 to 10 players on a PC-style colour text screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kazoot is a dice game for one to ten players who share one keyboard, on an
80 x 25 screen in the sixteen colours of a PC text screen. Roll five dice,
set scoring dice aside, roll the rest again or pass, and race to a target
score; a roll in which no die scores is a KAZOOT and loses the running
total.

It plays in any terminal of at least 80 x 25, also over SSH, with its
pictures, blinking and tones, or in a window of its own. kazoot-server
runs rooms that phones, browsers and terminals join by a link, each
player on a device of their own.")
include(CPack)

# The small icons keep to the picture's own colours.
if(COMMAND kazoot_add_test)
  kazoot_add_test(icon_test COMMAND bash ${KAZOOT_PACKAGING_SOURCE}/icon_test.sh $<TARGET_FILE:kazoot-icon>
    DEPENDS kazoot-icon TIMEOUT 30)
endif()
