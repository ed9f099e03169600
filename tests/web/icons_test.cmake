# The page's icons (web/icons) are the game's icon as kazoot-icon draws it
# at the sizes phones ask for; they are kept in the tree because the page is
# built with emscripten, which cannot run the native tool. This test draws
# them again and compares: after a change to the icon, run
#   BUILD/kazoot-icon web/icons 192 512
#   cmake -DTOOL=kazoot-icon -DOUT=folder -DEXPECTED=web/icons -P icons_test.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} 192 512 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kazoot-icon failed: ${status}")
endif()
foreach(size 192 512)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/kazoot-${size}.png ${EXPECTED}/kazoot-${size}.png
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "web/icons/kazoot-${size}.png is not the icon kazoot-icon draws: "
      "run kazoot-icon web/icons 192 512 and commit the result")
  endif()
endforeach()
