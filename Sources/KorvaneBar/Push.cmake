# The push relay and its pure parts, a library of their own so that tests link them without the
# application.
add_library(KorvanePush STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Push.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Push.h
)
target_include_directories(KorvanePush PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(KorvanePush
    PUBLIC Korvane::Core Korvane::Platform
    PRIVATE korvane_warnings
)
