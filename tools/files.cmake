# kdzdump: prints a document or score file in readable form.
add_executable(kdzdump ${CMAKE_CURRENT_SOURCE_DIR}/kdzdump.cpp)
target_link_libraries(kdzdump PRIVATE kadenzo_formats)
