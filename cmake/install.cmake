# Installing the simulator: `cmake --install build/default [--prefix DIR]` puts huxsim
# and huxsim-bench in DIR/bin, the presets in DIR/share/huxsim/presets, where huxsim
# finds them from its own place, and the guides in DIR/share/doc/huxsim.
# `xargs rm < build/default/install_manifest.txt` removes what was installed.
include(GNUInstallDirs)

install(TARGETS huxsim huxsim-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/presets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/huxsim/presets
        FILES_MATCHING PATTERN "*.json")
install(FILES ${PROJECT_SOURCE_DIR}/docs/panel-guide.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/huxsim)

# The build tree is laid out as an install is, so huxsim run from the build folder
# finds the presets the same way: build/default/sim/huxsim looks in
# build/default/share/huxsim/presets, a link to the source tree's folder.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/share/huxsim)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/presets ${PROJECT_BINARY_DIR}/share/huxsim/presets SYMBOLIC)
