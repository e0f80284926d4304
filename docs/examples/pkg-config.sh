g++ -std=c++17 calc.cpp $(pkg-config --cflags --libs numbrel) \
    -Wl,-rpath,"$(pkg-config --variable=libdir numbrel)" -o calc
