"""A small seeded random generator (xorshift32) shared by the sound and music generators: the
same seed gives the same sequence on every machine and Python version."""


class Rng:
    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def random(self):
        return self.next() / 4294967296.0

    def below(self, n):
        return self.next() % n

    def chance(self, p):
        return self.random() < p

    def choice(self, items):
        return items[self.below(len(items))]

    def uniform(self, low, high):
        return low + (high - low) * self.random()

    def spread(self, centre, width):
        """A value in centre +- width."""
        return centre + (self.random() * 2.0 - 1.0) * width
