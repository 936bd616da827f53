# The status icon's drawing, a library of its own until the application library takes it in.
add_library(KorvaneOrbelImage STATIC
    ${CMAKE_CURRENT_LIST_DIR}/OrbelImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrbelImage.h
)
target_include_directories(KorvaneOrbelImage PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(KorvaneOrbelImage
    PUBLIC Korvane::Core Qt6::Gui
    PRIVATE korvane_warnings
)
