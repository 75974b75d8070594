# make run   builds and starts Pentavore
# make test  builds and runs every test
# make bench builds and runs the benchmarks
# make fuzz  builds the libFuzzer targets with clang (build/fuzz)

JOBS ?= $(shell nproc)

.PHONY: run test bench fuzz deps app clean

deps:
	@bash scripts/install-deps.sh

app: deps
	cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENTAVORE_TESTS=OFF -DPENTAVORE_LTO=ON
	cmake --build build/app -j $(JOBS)

run: app
	./build/app/pentavore

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPENTAVORE_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENTAVORE_TESTS=OFF -DPENTAVORE_BENCH=ON -DPENTAVORE_LTO=ON
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done

fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DPENTAVORE_FUZZ=ON -DPENTAVORE_SANITIZE=ON -DPENTAVORE_TESTS=OFF -DPENTAVORE_GUI=OFF
	cmake --build build/fuzz -j $(JOBS)

clean:
	rm -rf build
