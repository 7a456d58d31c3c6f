# Tells the packaging project (packaging/CMakeLists.txt) where this build put each product,
# so that packages are made from the built files without configuring another full build.
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/BrammoltArtefacts.cmake" CONTENT
"set(BRAMMOLT_VERSION \"${PROJECT_VERSION}\")
set(BRAMMOLT_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
set(BRAMMOLT_VST3_BUNDLE \"${BRAMMOLT_VST3_BUNDLE}\")
set(BRAMMOLT_LV2_BUNDLE \"${BRAMMOLT_LV2_BUNDLE}\")
set(BRAMMOLT_STANDALONE_APP \"$<TARGET_FILE:Brammolt_Standalone>\")
set(BRAMMOLT_RENDER \"$<TARGET_FILE:brammolt-render>\")
")
