# Builds the page in the folder BUILD from the sources in SOURCE with the
# Emscripten toolchain file TOOLCHAIN, as the web preset does: for the
# browser tests of a native build, which cannot share its build folder.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja --toolchain ${TOOLCHAIN}
          -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMAPTEXT_VECTOR_PATH=OFF -DMAPTEXT_WARNINGS_AS_ERRORS=ON
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} COMMAND_ERROR_IS_FATAL ANY)
