# The storyboard fake for model tests: it links only the widget-free storyboard half.
add_library(varnett_test_fake_storyboard INTERFACE)
target_include_directories(varnett_test_fake_storyboard INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(varnett_test_fake_storyboard INTERFACE varnett_controls_core)
