// Desktop backend (being written).
