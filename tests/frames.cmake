# Frame tests: zel-frames itself, and the pictures of the five programs
# against the baselines in frames/ (the scripts are the README's pictures).
# After a deliberate change of what a program draws:
#   cmake --build build --target update_frames
zel_add_test(frames_tool_test SOURCES frames_tool_test.cpp PROGRAMS zel-frames template)

foreach(program template keymouse bufferedfont multiwindow)
  zel_add_frame_test(NAME Frames.${program}
    COMMAND ${program}
    SCRIPT ${PROJECT_SOURCE_DIR}/scripts/demo/${program}.zel
    BASELINES frames/${program})
endforeach()
# images reads its textures from the working directory: the sample set.
zel_add_frame_test(NAME Frames.images
  COMMAND images
  SCRIPT ${PROJECT_SOURCE_DIR}/scripts/demo/images.zel
  BASELINES frames/images
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/sample)
